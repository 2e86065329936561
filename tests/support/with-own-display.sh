#!/bin/sh
# Runs a command on a virtual X display of its own, started for it and stopped after it: a GUI test that
# moves the pointer or holds a key never shares the display's one pointer and keyboard with a test
# running beside it. The server picks a free display number itself, so parallel starts cannot collide.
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

mkfifo "$folder/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$folder/display" 2>"$folder/server.log" &
server=$!

# The server writes its display number once it accepts connections; it closes the pipe if it fails.
number=""
read -r number <"$folder/display" || true

if [ -z "$number" ]; then
    echo "with-own-display.sh: the virtual display did not start:" >&2
    cat "$folder/server.log" >&2
    exit 1
fi

status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
