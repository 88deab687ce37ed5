#!/usr/bin/env bash
# Nightly soak: the random session for ACTIONS actions in all (default 1000000) under
# AddressSanitizer and UndefinedBehaviorSanitizer, split over JOBS parallel runs with seeds of
# their own (default: the number of cores), in sessions of 50000 actions so that state has
# time to pile up. Logs go to fuzz/artifacts/soak-*.log.
# Usage: fuzz/soak.sh [ACTIONS] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
actions=${1:-1000000}
jobs=${2:-$(nproc)}

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_SANITIZE=ON \
    -DTABULON_BUILD_GUI=OFF -DTABULON_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$(nproc)" --target tabulon_session >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

mkdir -p fuzz/artifacts
share=$(((actions + jobs - 1) / jobs))
start=$(date +%s)
pids=()
for ((j = 0; j < jobs; ++j)); do
    # Seeds far apart, so that no two runs share a session.
    build-asan/tests/reliability/tabulon_session --actions "$share" --length 50000 \
        --seed $((1000000 * (j + 1))) \
        >"fuzz/artifacts/soak-$j.log" 2>&1 &
    pids+=($!)
done
status=0
for ((j = 0; j < jobs; ++j)); do
    if ! wait "${pids[$j]}"; then
        echo "soak run $j FAILED:"
        tail -n 30 "fuzz/artifacts/soak-$j.log"
        status=1
    fi
done
echo "soak: $((share * jobs)) actions in $jobs runs, $(($(date +%s) - start)) s"
[ $status -eq 0 ] && head -n 1 fuzz/artifacts/soak-*.log
exit $status
