#!/usr/bin/env bash
# Builds Tabulon and starts the calculator. Usage: ./run.sh
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
tabulon_install_missing

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target tabulon
exec build/shell/tabulon "$@"
