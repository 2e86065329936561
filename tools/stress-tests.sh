#!/bin/sh
# Builds the Release configuration and runs its whole test suite several times in a row (three unless
# told otherwise) while every core is kept busy by stress-ng, as on a build machine shared with other
# builds: no test may depend on the machine's speed or on the tests running beside it. Stops at the
# first round with a failure.
#   stress-tests.sh [rounds]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
build="$root/build/release"
rounds=${1:-3}

case "$rounds" in
    '' | *[!0-9]* | 0*)
        echo "usage: $0 [rounds, a whole number from 1]" >&2
        exit 2
        ;;
esac

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"

# A safety limit, in case this script is killed before it can stop the load itself.
stress-ng --cpu "$jobs" --timeout 4h --quiet &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT
trap 'exit 143' TERM INT

started=$(date +%s)
round=1

while [ "$round" -le "$rounds" ]; do
    echo "Round $round of $rounds, with $jobs cores kept busy"
    round_started=$(date +%s)
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600
    echo "Round $round passed in $(($(date +%s) - round_started)) s"
    round=$((round + 1))
done

echo "All $rounds rounds passed in $(($(date +%s) - started)) s"
