#!/bin/sh
# Builds the plug-in and runs every test: a Release build, then a clang build with AddressSanitizer
# and UndefinedBehaviorSanitizer, which also runs the fuzzers for a bounded time. GUI tests run on a
# virtual display.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

if [ "${BRANNOVAL_SKIP_INSTALL:-0}" != 1 ]; then
    "$root/tools/install-dependencies.sh"
fi

run_suite() {
    build="$root/build/$1"
    shift
    cmake -S "$root" -B "$build" -G Ninja "$@"
    cmake --build "$build" -j "$jobs"
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600
}

run_suite release -DCMAKE_BUILD_TYPE=Release
CC=clang-14 CXX=clang++-14 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite sanitizers -DCMAKE_BUILD_TYPE=Release -DBRANNOVAL_SANITIZE=ON -DBRANNOVAL_BUILD_BENCH=OFF
"$root/tools/run-fuzzers.sh" "${BRANNOVAL_FUZZ_SECONDS:-60}"
