#!/bin/sh
# The standalone application starts on the X display, opens its window with the faceplate editor and
# keeps running until it is closed. It runs in an empty home whose update-check answer is fresh, so
# it asks no server. With "settings-pipe", the settings file of the framework's standalone wrapper is
# a named pipe that nothing writes to, which must not keep the application from opening.
# Usage: check-standalone-opens.sh <the standalone executable> [settings-pipe]
set -u

app=$1
setting=${2:-}
skip=77

if [ -z "${DISPLAY:-}" ]; then
    echo "SKIP: no X display"
    exit $skip
fi

if ! command -v xwininfo > /dev/null; then
    echo "FAIL: xwininfo not found (Debian package x11-utils)"
    exit 1
fi

work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2> /dev/null; rm -rf "$work"' EXIT

cache="$work/home/.cache/Brannoval Audio"
mkdir -p "$cache"
printf '%s\n' "$(date +%s)000" > "$cache/update-check.txt"
cp "$cache/update-check.txt" "$work/fresh-answer"

if [ "$setting" = settings-pipe ]; then
    mkdir -p "$work/home/.config"
    mkfifo "$work/home/.config/Brannoval Channel Strip.settings"
fi

HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache" "$app" > "$work/output" 2>&1 &
pid=$!

# The window appears within a few seconds; its client area holds the editor at one of its sizes.
for attempt in $(seq 1 40); do
    if ! kill -0 "$pid" 2> /dev/null; then
        echo "FAIL: the application ended before its window appeared"
        cat "$work/output"
        exit 1
    fi

    # The window is made small and then given the editor's size: wait for one at least as wide as
    # the editor's smallest size, 1000 pixels.
    widest=$(xwininfo -root -tree | grep '"Brannoval Channel Strip"' \
        | sed -n 's/.* \([0-9][0-9]*\)x[0-9][0-9]*+.*/\1/p' | sort -n | tail -n 1)

    if [ -n "$widest" ] && [ "$widest" -ge 1000 ]; then
        sleep 1

        if ! kill -0 "$pid" 2> /dev/null; then
            echo "FAIL: the application ended after opening its window"
            cat "$work/output"
            exit 1
        fi

        # A fresh answer is taken as it stands: no fetch, so the cache is not stamped again.
        if ! cmp -s "$cache/update-check.txt" "$work/fresh-answer"; then
            echo "FAIL: the application checked for updates despite a fresh answer"
            exit 1
        fi

        echo "The standalone application opened its window and kept running"
        exit 0
    fi

    sleep 0.25
done

echo "FAIL: no window \"Brannoval Channel Strip\" wide enough for the editor appeared within 10 s"
cat "$work/output"
exit 1
