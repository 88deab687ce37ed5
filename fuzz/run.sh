#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for SECONDS (default 60)
# from its committed seeds in fuzz/corpus/<target>. New inputs collect in fuzz/corpus-work/,
# logs and any crashing input in fuzz/artifacts/. Usage: fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${TABULON_JOBS:-$(nproc)}

source scripts/deps.sh
tabulon_install_missing "${tabulon_test_packages[@]}"

CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja -DTABULON_BUILD_FUZZ=ON \
    -DTABULON_WERROR="${TABULON_WERROR:-OFF}" >/dev/null
cmake --build build-fuzz -j "$jobs" >build-fuzz/build.log ||
    { tail -n 60 build-fuzz/build.log; echo "fuzz/run.sh: the build failed"; exit 1; }

mkdir -p fuzz/artifacts
status=0
for target in number_text paste session table_text library session_file rational_text; do
    work=fuzz/corpus-work/$target
    log=fuzz/artifacts/$target.log
    mkdir -p "$work"
    max_len=4096
    [ "$target" = number_text ] && max_len=256
    [ "$target" = rational_text ] && max_len=256
    # New inputs go to the first folder, so the committed seeds stay as they are.
    if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build-fuzz/${target}_fuzzer" "$work" "fuzz/corpus/$target" \
        -max_total_time="$seconds" -max_len="$max_len" -timeout=30 -rss_limit_mb=3072 \
        -print_final_stats=1 -artifact_prefix="fuzz/artifacts/$target-" >"$log" 2>&1; then
        echo "$target: FAILED, see $log and fuzz/artifacts/$target-*"
        tail -n 40 "$log"
        status=1
        continue
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
    corpus=$(find "$work" "fuzz/corpus/$target" -type f | wc -l)
    echo "$target: $runs runs in ${seconds} s ($rate/s), corpus $corpus inputs, peak ${peak} MB, no findings"
done
exit $status
