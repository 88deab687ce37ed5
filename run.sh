#!/usr/bin/env bash
# Builds Tabulon and starts the calculator. Usage: ./run.sh
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
tabulon_install_missing

# The window alone: no test suites or benchmarks, so GoogleTest and Google Benchmark are not
# needed.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DTABULON_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target tabulon
exec build/shell/tabulon "$@"
