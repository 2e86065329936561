#!/bin/sh
# Runs a test program in network and mount namespaces of its own: only the loopback exists, and the
# one name server is 127.0.0.1, where the program itself listens without ever answering. Nothing can
# leave the machine. Skipped where namespaces cannot be made.
# Usage: run-with-hung-name-server.sh <test program> [its arguments]
set -u
skip=77

if ! command -v ip > /dev/null; then
    echo "FAIL: ip not found (Debian package iproute2)"
    exit 1
fi

if unshare -nm true 2> /dev/null; then
    isolate="unshare -nm"
elif unshare -rnm true 2> /dev/null; then
    isolate="unshare -rnm"
else
    echo "SKIP: no network and mount namespaces can be made here"
    exit $skip
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'nameserver 127.0.0.1\n' > "$work/resolv.conf"
# Host names come from the files and that name server only, never from a resolver daemon outside.
printf 'hosts: files dns\n' > "$work/nsswitch.conf"

# Unquoted: a command and its options.
$isolate sh -c '
    ip link set lo up &&
    mount --bind "$1" /etc/resolv.conf &&
    mount --bind "$2" /etc/nsswitch.conf &&
    shift 2 &&
    exec "$@"' sh "$work/resolv.conf" "$work/nsswitch.conf" "$@"
