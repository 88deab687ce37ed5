#!/usr/bin/env bash
# Builds the value library, the workspace and their test suites with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan and runs them, the heavy ones included (under half
# a minute of CPU together). Any report, a leak included, fails the run.
# Usage: scripts/sanitize.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TABULON_JOBS:-$(nproc)}

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_SANITIZE=ON \
    -DTABULON_BUILD_GUI=OFF -DTABULON_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900
