#!/bin/sh
# The idle cost of the standalone application with its window open and nothing moving: the share of
# one core its whole process (every thread) takes, and how often its threads wake, measured from
# /proc over a span of seconds once the window has settled, in one run or more (then with their
# median). Meant for a machine without a sound card, where the process opens no audio device. Without
# a display of its own it starts a virtual one. Given build/release/bench/brannoval-idle-window
# instead, it measures the framework's own cost for such a window on the same display.
# Usage: standalone-idle.sh <executable> [seconds, 60 when not given] [runs, 1 when not given]
set -u

if [ $# -lt 1 ]; then
    echo "usage: $0 <standalone executable> [seconds] [runs]" >&2
    exit 2
fi

app=$1
seconds=${2:-60}
runs=${3:-1}
settleSeconds=5

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" sh "$0" "$@"
fi

work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2> /dev/null; rm -rf "$work"' EXIT

# The framework's windows tick at the display's refresh rate, and at 100 Hz where it learns none: on
# a bare virtual display, and wherever no window manager runs (it reads the rate only beside the work
# area a window manager publishes). A desktop has both, 60 Hz as a rule.
refresh=$(xrandr 2> /dev/null | sed -n 's/.* \([0-9][0-9.]*\)\*.*/\1/p' | head -n 1)
if ! xprop -root _NET_WORKAREA 2> /dev/null | grep -q '='; then
    echo "No window manager runs: the framework's windows tick at 100 Hz"
else
    case "$refresh" in
        "" | 0 | 0.0 | 0.00) echo "The display reports no refresh rate: the framework's windows tick at 100 Hz on it" ;;
        *) echo "The display refreshes at $refresh Hz" ;;
    esac
fi

# A fresh update-check answer: the process asks no server and starts no check thread.
cache="$work/home/.cache/Brannoval Audio"
mkdir -p "$cache"

windowShown() {
    xwininfo -root -tree | grep '"Brannoval Channel Strip"' \
        | sed -n 's/.* \([0-9][0-9]*\)x[0-9][0-9]*+.*/\1/p' | awk '$1 >= 1000 { found = 1 } END { exit ! found }'
}

# Per thread: its name, the nanoseconds it ran and its context switches. The kernel's schedstat
# counts the time a thread ran to the nanosecond; the clock ticks of stat only sample it, 100 times a
# second, and overcount threads that wake in step with the sampling tick, as timer threads do.
sample() {
    for task in /proc/"$pid"/task/*; do
        name=$(tr ' ' '_' < "$task/comm")
        if [ -r "$task/schedstat" ]; then
            nanoseconds=$(cut -d ' ' -f 1 "$task/schedstat")
        else
            nanoseconds=$(sed 's/.*) //' "$task/stat" | awk -v tick="$(getconf CLK_TCK)" '{ printf "%.0f", ($12 + $13) * 1e9 / tick }')
        fi
        switches=$(awk '/^voluntary_ctxt_switches/ { v = $2 } /^nonvoluntary_ctxt_switches/ { n = $2 } END { print v, n }' "$task/status")
        echo "${task##*/} $name $nanoseconds $switches"
    done
}

for run in $(seq 1 "$runs"); do
    printf '%s\n' "$(date +%s)000" > "$cache/update-check.txt"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache" "$app" > "$work/output" 2>&1 &
    pid=$!

    for attempt in $(seq 1 80); do
        windowShown && break
        sleep 0.25
    done

    if ! windowShown; then
        echo "FAIL: the window did not open" >&2
        cat "$work/output" >&2
        exit 1
    fi

    # The framework keeps its repaint image for a few seconds after the last paint.
    sleep "$settleSeconds"

    load=$(cut -d ' ' -f 1 /proc/loadavg)
    sample > "$work/before"
    start=$(date +%s.%N)
    sleep "$seconds"
    sample > "$work/after"
    end=$(date +%s.%N)

    if ! kill -0 "$pid" 2> /dev/null; then
        echo "FAIL: the application ended while it was measured" >&2
        exit 1
    fi

    kill "$pid"
    wait "$pid" 2> /dev/null
    pid=""

    echo "Run $run of $runs, the machine's load average $load:"
    awk -v start="$start" -v end="$end" -v results="$work/results" '
        FNR == NR { ran[$1] = $3; voluntary[$1] = $4; involuntary[$1] = $5; next }
        {
            span = end - start
            dt = $3 - ran[$1]; dv = $4 - voluntary[$1]; di = $5 - involuntary[$1]
            if (! ($1 in ran)) { dt = $3; dv = $4; di = $5 }
            totalRan += dt; totalVoluntary += dv; totalInvoluntary += di
            if (dt > 0 || dv > 0)
                printf "  %-24s %6.2f %% of a core %8.1f wake-ups/s\n", $2, 100 * dt / 1e9 / span, dv / span
        }
        END {
            span = end - start
            printf "Whole process over %.0f s: %.2f %% of a core, %.1f wake-ups/s (%.1f involuntary switches/s)\n",
                span, 100 * totalRan / 1e9 / span, totalVoluntary / span, totalInvoluntary / span
            printf "%f %f\n", 100 * totalRan / 1e9 / span, totalVoluntary / span >> results
        }' "$work/before" "$work/after"
done

if [ "$runs" -gt 1 ]; then
    median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
    printf 'Median of %s runs: %.2f %% of a core, %.1f wake-ups/s\n' "$runs" \
        "$(cut -d ' ' -f 1 "$work/results" | median)" "$(cut -d ' ' -f 2 "$work/results" | median)"
fi
