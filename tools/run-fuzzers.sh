#!/usr/bin/env bash
# Builds the fuzz targets in the sanitized clang build (the one tools/run-tests.sh makes) and runs
# each for a bounded time from the committed seed corpus. Fails on a crash, a hang (an input that
# runs longer than the timeout), a leak or running out of memory.
#
#   tools/run-fuzzers.sh [seconds per target]      (default 60)
#
# Environment: BRANNOVAL_FUZZ_BUILD_DIR (default build/sanitizers), BRANNOVAL_FUZZ_JOBS (default: all cores).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${BRANNOVAL_FUZZ_BUILD_DIR:-$root/build/sanitizers}"
jobs="${BRANNOVAL_FUZZ_JOBS:-$(nproc)}"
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

    echo "== fuzz_$target for ${seconds} s"
    if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/tests/fuzz/fuzz_$target" "$work/$target/corpus" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
            -print_final_stats=1 -artifact_prefix="$work/$target/artifacts/" 2> "$work/$target/log"; then
        status=1
        echo "fuzz_$target FAILED; the input that failed:"
        ls "$work/$target/artifacts/"
        mkdir -p "$build/failures/$target"
        cp "$work/$target/artifacts/"* "$build/failures/$target/" 2>/dev/null || true
        echo "(kept in $build/failures/$target)"
    fi

    grep -E "^(stat::|#[0-9]+ *DONE|Done [0-9]+ runs)" "$work/$target/log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$work/$target/log"
    fi
done

exit "$status"
