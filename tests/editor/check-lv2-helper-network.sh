#!/bin/sh
# The LV2 build runs JUCE's juce_lv2_helper, which also builds an editor to describe the plug-in's UI.
# That editor must not start the update check: a build never reaches the network. The helper runs
# under strace in an empty home (so no update-check answer is cached) and inside a network namespace
# of its own, so that nothing leaves the machine even if it tried; every connection it attempts must
# be a local socket or the loopback, and it must ask no name server.
# Usage: check-lv2-helper-network.sh <juce_lv2_helper> <the plug-in's LV2 shared library>
# shellcheck source=../support/lv2-helper-trace.sh
. "$(dirname "$0")/../support/lv2-helper-trace.sh"

isolate=""
if unshare -n true 2> /dev/null; then
    isolate="unshare -n"
elif unshare -rn true 2> /dev/null; then
    isolate="unshare -rn"
else
    echo "SKIP: no network namespace can be made here"
    exit $skip
fi

# Unquoted: a command and its option, or nothing.
trace_helper %network $isolate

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
