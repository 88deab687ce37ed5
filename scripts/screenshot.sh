#!/usr/bin/env bash
# Makes the README's pictures in a virtual X display (Xvfb with the openbox window manager) at 96
# dots per inch: docs/tabulon.png, the window with a 2 x 2 matrix pasted and decomposed by LU,
# the columns widened, its inverse, and a pending "+"; docs/steps.png, the Steps window on a 3 x 3
# with its control column (its inverse in exact mode, the last step). Run it again when the
# windows change.
# Usage: scripts/screenshot.sh [PROGRAM]   (default build/shell/tabulon; ./run.sh builds it)
# Needs Debian's xvfb, openbox, xdotool, xclip and imagemagick (installed when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/shell/tabulon}
[ -x "$program" ] || { echo "no program at $program: build it first (./run.sh)" >&2; exit 2; }
source scripts/deps.sh
tabulon_install_missing xvfb openbox xdotool xclip imagemagick

work=$(mktemp -d -t tabulon-screenshot.XXXXXX)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -dpi 96 >"$work/xvfb.log" 2>&1 &
pids+=($!)
sleep 1
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

# Fresh settings (the designed size and columns) and the point as the decimal separator.
XDG_CONFIG_HOME="$work/config" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$program" \
    >"$work/program.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 1 50); do
    window=$(xdotool search --pid "${pids[-1]}" --onlyvisible --name 'Tabulon' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the window did not come up" >&2; cat "$work/program.log" >&2; exit 1; }
xdotool windowactivate --sync "$window"
sleep 0.5

# Clicks at places in the window's client area, in screen pixels at 96 dpi.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.4; }
read -r width _ < <(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
keypad=$((width - 170)) # the keypad group's left edge

click 254 38 # Name
xdotool type --delay 40 A
click 300 120 # the editor
printf '4;-2\r\n3;6' | xclip -selection clipboard
xdotool key ctrl+v
sleep 0.4
click $((keypad + 135)) 240 # LU
xdotool key --delay 100 ctrl+plus ctrl+plus ctrl+plus ctrl+plus
click $((keypad + 135)) 195 # Inv
click 426 90                 # the editor's second row and column
click $((keypad + 33)) 330   # +
xdotool mousemove --window "$window" 1 1
sleep 0.5
import -window "$window" -frame docs/tabulon.png
echo "docs/tabulon.png: $(identify -format '%wx%h' docs/tabulon.png)"

# The Steps window (Ctrl+T) on a 3 x 3 pasted into the editor, in exact mode: its inverse by
# Gauss-Jordan, the last step, in sevenths, with the control column.
click 300 120 # the editor
printf '2;1;0\r\n1;2;1\r\n0;1;3' | xclip -selection clipboard
xdotool key ctrl+v
sleep 0.4
click 529 33 # Exact
xdotool key ctrl+t
steps=""
for _ in $(seq 1 50); do
    steps=$(xdotool search --all --pid "${pids[-1]}" --onlyvisible --name '^Steps$' 2>/dev/null | head -1 || true)
    [ -n "$steps" ] && break
    sleep 0.2
done
[ -n "$steps" ] || { echo "the Steps window did not come up" >&2; cat "$work/program.log" >&2; exit 1; }
xdotool windowactivate --sync "$steps"
sleep 0.5
xdotool key --delay 150 alt+p Down Down # Procedure: Inverse
sleep 0.5
xdotool mousemove --window "$steps" 60 250 click 1 # the list of steps
xdotool key --delay 150 End
xdotool mousemove 1 1
sleep 0.5
import -window "$steps" -frame docs/steps.png
echo "docs/steps.png: $(identify -format '%wx%h' docs/steps.png)"
