# Sourced by the checks of JUCE's juce_lv2_helper (the LV2 build's bundle writer), with the check's
# own arguments: <juce_lv2_helper> <the plug-in's LV2 shared library>. It makes sure strace can
# trace here (or skips with status $skip), copies the plug-in into an empty bundle in a temporary
# folder $work, and offers trace_helper to run the helper on that copy under strace.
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

# trace_helper <strace call classes> [command the helper runs under, such as unshare -n]
# Runs the helper in an empty home without a display and leaves the trace in $work/trace; a helper
# that fails ends the check.
trace_helper() {
    calls=$1
    shift
    ( cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
          XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
          "$@" strace -f -qq -o "$work/trace" -e trace="$calls" \
          "$helper" "$work/bundle.lv2/plugin.so" > "$work/output" 2>&1 )
    status=$?

    if [ $status -ne 0 ]; then
        echo "FAIL: the helper exited with status $status"
        cat "$work/output"
        exit 1
    fi
}
