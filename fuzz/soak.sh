#!/usr/bin/env bash
# Nightly soak under AddressSanitizer and UndefinedBehaviorSanitizer: the random session for
# ACTIONS actions in all (default 1000000), split over JOBS parallel runs with seeds of their
# own (default: the number of cores) in sessions of 50000 actions, so that state has time to
# pile up; then a fill of the full 10000 x 10000 editor. Logs go to fuzz/artifacts/soak-*.log.
# Usage: fuzz/soak.sh [ACTIONS] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
actions=${1:-1000000}
jobs=${2:-$(nproc)}

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_SANITIZE=ON \
    -DTABULON_BUILD_GUI=OFF -DTABULON_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$(nproc)" --target tabulon_session reliability_heavy_tests >/dev/null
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

# The full 10000 x 10000 editor, too large for ./test.sh.
if ! build-asan/tests/reliability/reliability_heavy_tests --gtest_also_run_disabled_tests \
    --gtest_filter='HugeEditor.DISABLED_*' >fuzz/artifacts/soak-huge.log 2>&1; then
    echo "full-size editor FAILED:"
    tail -n 30 fuzz/artifacts/soak-huge.log
    status=1
fi
grep -h 'memory' fuzz/artifacts/soak-huge.log || true
exit $status
