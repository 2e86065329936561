#!/bin/sh
# The LV2 build runs JUCE's juce_lv2_helper, which loads the plug-in and constructs its processor to
# write the bundle's manifest.ttl and dsp.ttl. Loading the plug-in and constructing the processor must
# have no side effect: no file or folder written, no thread or process started, no network touched.
# The helper runs under strace in an empty home without a display; every system call up to the moment
# it opens ui.ttl (after which JUCE builds an editor to describe the UI) is checked.
# Usage: check-lv2-helper-side-effects.sh <juce_lv2_helper> <the plug-in's LV2 shared library>
# shellcheck source=../support/lv2-helper-trace.sh
. "$(dirname "$0")/../support/lv2-helper-trace.sh"

trace_helper %file,%network,%process

# The part of the trace after the helper's own start and before ui.ttl is opened: loading,
# construction, manifest.ttl and dsp.ttl.
awk 'NR == 1 { next } /ui\.ttl"/ { exit } { print }' "$work/trace" > "$work/window"

failures=0

check() {
    description=$1
    pattern=$2
    found=$(grep -E "$pattern" "$work/window" | grep -Ev '/bundle\.lv2/(manifest|dsp)\.ttl"')

    if [ -n "$found" ]; then
        echo "FAIL: $description"
        printf '%s\n' "$found"
        failures=$((failures + 1))
    fi
}

check "files opened for writing" '[0-9]+ +(open|openat|openat2|creat)\(.*(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC)'
check "files or folders created, renamed, linked or removed" \
      '[0-9]+ +(mkdir|mkdirat|rename|renameat|renameat2|link|linkat|symlink|symlinkat|unlink|unlinkat|rmdir|truncate|ftruncate|mknod|mknodat)\('
check "threads or processes started" '[0-9]+ +(clone|clone3|fork|vfork|execve|execveat)\('
# JUCE's message queue is a local socket pair made before the processor exists; anything else is network.
check "network use" '[0-9]+ +(socket|connect|bind|listen|accept|accept4|sendto|sendmsg|sendmmsg)\('

for ttl in manifest dsp; do
    grep -q "/bundle.lv2/$ttl.ttl\"" "$work/window" || {
        echo "FAIL: the helper never wrote $ttl.ttl, so the trace shows no construction"
        failures=$((failures + 1))
    }
done

[ "$failures" -eq 0 ] || exit 1
echo "No side effect while the LV2 helper loaded the plug-in and constructed the processor"
