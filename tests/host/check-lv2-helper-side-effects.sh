#!/bin/sh
# The LV2 build runs JUCE's juce_lv2_helper, which loads the plug-in and constructs its processor to
# write the bundle's manifest.ttl and dsp.ttl. Loading the plug-in and constructing the processor must
# have no side effect: no file or folder written, no thread or process started, no network touched.
# The helper runs under strace in an empty home without a display; every system call up to the moment
# it opens ui.ttl (after which JUCE builds an editor to describe the UI) is checked.
# Usage: check-lv2-helper-side-effects.sh <juce_lv2_helper> <the plug-in's LV2 shared library>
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/bundle.lv2"
cp "$library" "$work/bundle.lv2/plugin.so"

( cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
      XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
      strace -f -qq -o "$work/trace" -e trace=%file,%network,%process \
      "$helper" "$work/bundle.lv2/plugin.so" > "$work/output" 2>&1 )
status=$?

if [ $status -ne 0 ]; then
    echo "FAIL: the helper exited with status $status"
    cat "$work/output"
    exit 1
fi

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
