#!/usr/bin/env bash
# Fails when clang-format would change a tracked .h or .cpp file, naming each such file and
# the first lines it would change. ./test.sh runs it first. Fix with: clang-format -i FILE
# Usage: scripts/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null ||
    { echo "check_format: $format is missing: install the Debian package clang-format"; exit 1; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z -- '*.h' '*.cpp')
else
    mapfile -d '' files < <(find . -path ./build\* -prune -o \( -name '*.h' -o -name '*.cpp' \) \
        -type f -print0)
fi
# A file deleted in the working tree but still tracked is not checked.
present=()
for file in "${files[@]}"; do
    [ -f "$file" ] && present+=("$file")
done
files=("${present[@]}")

# One run over every file; each change it would make is reported as
# "FILE:LINE:COL: error: code should be clang-formatted [-Wclang-format-violations]".
exit_code=0
report=$("$format" --dry-run --Werror --ferror-limit=3 "${files[@]}" 2>&1) || exit_code=$?
if [ "$exit_code" -ne 0 ]; then
    bad=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
        <<<"$report" | sort -u)
    echo "$report" | grep -v '^ ' | head -n 40
    if [ -n "$bad" ]; then
        echo "check_format: $(wc -l <<<"$bad") file(s) not formatted as .clang-format says;" \
            "fix with: clang-format -i" $bad
    fi
    exit 1
fi
echo "check_format: ${#files[@]} files formatted as .clang-format says"
