#!/usr/bin/env bash
# Builds Tabulon and runs every test suite. Usage: ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
tabulon_install_missing

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900
