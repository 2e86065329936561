#!/bin/sh
# The LV2 build runs JUCE's juce_lv2_helper, which also builds an editor to describe the plug-in's UI.
# That editor must not start the update check: a build never reaches the network. The helper runs
# under strace in an empty home (so no update-check answer is cached) and inside a network namespace
# of its own, so that nothing leaves the machine even if it tried; every connection it attempts must
# be a local socket or the loopback, and it must ask no name server.
# Usage: check-lv2-helper-network.sh <juce_lv2_helper> <the plug-in's LV2 shared library>
set -u

helper=$1
library=$2
skip=77

if ! command -v strace > /dev/null; then
    echo "FAIL: strace not found (Debian package strace)"
    exit 1
fi

if ! strace -f -qq -o /dev/null true 2> /dev/null; then
    echo "SKIP: strace cannot trace processes here (ptrace is not permitted)"
    exit $skip
fi

isolate=""
if unshare -n true 2> /dev/null; then
    isolate="unshare -n"
elif unshare -rn true 2> /dev/null; then
    isolate="unshare -rn"
else
    echo "SKIP: no network namespace can be made here"
    exit $skip
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/bundle.lv2"
cp "$library" "$work/bundle.lv2/plugin.so"

( cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
      XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
      $isolate strace -f -qq -o "$work/trace" -e trace=%network \
      "$helper" "$work/bundle.lv2/plugin.so" > "$work/output" 2>&1 )
status=$?

if [ $status -ne 0 ]; then
    echo "FAIL: the helper exited with status $status"
    cat "$work/output"
    exit 1
fi

if [ ! -s "$work/bundle.lv2/ui.ttl" ]; then
    echo "FAIL: the helper wrote no ui.ttl, so it built no editor"
    exit 1
fi

failures=0

attempts=$(grep -E '(connect|sendto|sendmsg|sendmmsg)\(' "$work/trace" | grep -E 'AF_INET6?')
remote=$(printf '%s\n' "$attempts" | grep -Ev 'inet_addr\("127\.|inet_pton\(AF_INET6, "::1"' | grep -v '^$')
nameServer=$(printf '%s\n' "$attempts" | grep -E 'htons\(53\)')

if [ -n "$remote" ]; then
    echo "FAIL: connections beyond the loopback"
    printf '%s\n' "$remote"
    failures=$((failures + 1))
fi

if [ -n "$nameServer" ]; then
    echo "FAIL: name server queries"
    printf '%s\n' "$nameServer"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "The LV2 helper built the editor and reached nothing beyond the loopback"
