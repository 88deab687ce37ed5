#!/usr/bin/env bash
# Builds the value library, the workspace, the window and their test suites with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs them, the heavy ones
# and the window's offscreen tests included. Any report, a leak included, fails the run (Qt on
# the offscreen platform leaks nothing that needs a suppression).
# Usage: scripts/sanitize.sh   (TABULON_WERROR=ON: warnings are errors, as ./test.sh wants)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TABULON_JOBS:-$(nproc)}

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_SANITIZE=ON \
    -DTABULON_BUILD_GUI=ON -DTABULON_BUILD_BENCH=OFF -DTABULON_WERROR="${TABULON_WERROR:-OFF}" \
    >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900
