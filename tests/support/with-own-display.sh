#!/bin/sh
# Runs a command on a virtual X display of its own, started for it and stopped after it: a GUI test that
# moves the pointer or holds a key never shares the display's one pointer and keyboard with a test
# running beside it.
#   with-own-display.sh COMMAND [ARGUMENT...]
set -eu

folder=$(mktemp -d)
server=""

stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$folder"
}
trap stop_server EXIT
trap 'exit 143' TERM INT

# Each server takes its number's lock itself, so parallel starts cannot share a display. The numbers
# start well above 0, which a program without DISPLAY falls back to, and above those xvfb-run picks.
number=200

while [ "$number" -lt 1200 ]; do
    rm -f "$folder/ready"
    mkfifo "$folder/ready"
    # The server writes its number to the pipe once it accepts connections, and closes it if it fails.
    Xvfb ":$number" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$folder/ready" 2>"$folder/server.log" &
    server=$!
    ready=""
    read -r ready <"$folder/ready" || true

    if [ "$ready" = "$number" ]; then
        status=0
        DISPLAY=":$number" "$@" || status=$?
        exit "$status"
    fi

    wait "$server" 2>/dev/null || true
    server=""
    number=$((number + 1))
done

echo "with-own-display.sh: no virtual display could be started:" >&2
cat "$folder/server.log" >&2
exit 1
