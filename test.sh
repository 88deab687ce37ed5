#!/usr/bin/env bash
# Builds Tabulon and runs every test suite. Usage: ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
tabulon_install_missing "${tabulon_test_packages[@]}"

# Strict, as CI must be: a file that clang-format would change fails before anything is
# built, and every build below treats a warning as an error.
scripts/check_format.sh
export TABULON_WERROR=ON

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DTABULON_BUILD_BENCH=ON -DTABULON_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900 | tee build/ctest.log
scripts/check_desktop.sh build

# Reliability: the value library, workspace, window and reliability suites again under
# AddressSanitizer and UndefinedBehaviorSanitizer (a leak fails them), then a short run of each
# fuzz target. The 20000-action random session is a ctest of both builds.
scripts/sanitize.sh | tee build/ctest-asan.log
fuzz/run.sh 20

# One closing line over both ctest runs.
read -r passed failed < <(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\)/\1 \2/p' \
    build/ctest.log build/ctest-asan.log |
    awk '{failed += $1; passed += $2 - $1} END {print passed + 0, failed + 0}')
echo "test.sh: $passed passed, $failed failed"
