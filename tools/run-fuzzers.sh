#!/usr/bin/env bash
# Builds the fuzz targets in the sanitized clang build (the one tools/run-tests.sh makes) and runs
# each for a bounded time from the committed seed corpus. Fails on a crash, a hang (an input that
# runs longer than the timeout), a leak or running out of memory.
#
#   tools/run-fuzzers.sh [seconds per target]      (default 60)
#
# Environment: BRANNOVAL_FUZZ_BUILD_DIR (default build/sanitizers), BRANNOVAL_FUZZ_JOBS (build jobs,
# default: all cores). For a long run outside CI, BRANNOVAL_FUZZ_RUNS runs that many inputs per target
# instead of a time, shared among BRANNOVAL_FUZZ_WORKERS processes per target (default 1).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${BRANNOVAL_FUZZ_BUILD_DIR:-$root/build/sanitizers}"
jobs="${BRANNOVAL_FUZZ_JOBS:-$(nproc)}"
runs="${BRANNOVAL_FUZZ_RUNS:-}"
workers="${BRANNOVAL_FUZZ_WORKERS:-1}"
targets=(host_state preset_file)

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBRANNOVAL_SANITIZE=ON -DBRANNOVAL_BUILD_BENCH=OFF > "$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

for target in "${targets[@]}"; do
    # The committed seeds stay as they are; what the run discovers lives in a scratch copy.
    mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
    cp "$root/tests/fuzz/corpus/$target/"* "$work/$target/corpus/"

    if [ -n "$runs" ]; then
        echo "== fuzz_$target for $runs inputs in $workers processes"
        limit=(-runs=$(((runs + workers - 1) / workers)) -jobs="$workers" -workers="$workers")
    else
        echo "== fuzz_$target for ${seconds} s"
        limit=(-max_total_time="$seconds")
    fi

    # The workers of a parallel run write their logs (fuzz-N.log, copied into the main log as each
    # ends) into the folder they start in.
    if ! (cd "$work/$target" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/tests/fuzz/fuzz_$target" corpus "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
            -print_final_stats=1 -artifact_prefix=artifacts/ 2> log); then
        status=1
        echo "fuzz_$target FAILED; the input that failed:"
        ls "$work/$target/artifacts/"
        mkdir -p "$build/failures/$target"
        cp "$work/$target/artifacts/"* "$build/failures/$target/" 2>/dev/null || true
        echo "(kept in $build/failures/$target)"
    fi

    grep -E "^(stat::|#[0-9]+ *DONE|Done [0-9]+ runs)" "$work/$target/log" || true
    awk '/^stat::number_of_executed_units:/ { total += $2 } END { print "inputs run: " total }' "$work/$target/log"
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$work/$target/log"
    fi
done

exit "$status"
