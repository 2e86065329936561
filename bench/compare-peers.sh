#!/bin/sh
# Times the plug-in (VST3 and LV2) beside a chain of Debian's open-source Calf plug-ins doing the
# same jobs: transient designer, 5-band EQ, compressor, tape simulator and limiter in series. Every
# run takes the same stereo noise through the project's own host code, all at their defaults; the
# runs alternate over the rounds on one pinned core, and the medians and their ratios are printed.
#
# Usage: bench/compare-peers.sh [--build DIR] [--rounds N] [--seconds S] [--rate HZ] [--core N]
# DIR is a build folder with the plug-in and the brannoval_chain_timing target built
# (default build/release).
set -eu

build=build/release
rounds=5
seconds=20
rate=48000
core=$(($(nproc) - 1))

while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --rounds) rounds=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --rate) rate=$2; shift 2 ;;
        --core) core=$2; shift 2 ;;
        *) sed -n '2,10s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
    esac
done

if ! dpkg-query -W -f '${Status}' calf-plugins 2>/dev/null | grep -q 'ok installed'; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q calf-plugins
fi

timing=$build/bench/brannoval-chain-timing
artefacts=$build/BrannovalChannelStrip_artefacts/Release
vst3="$artefacts/VST3/Brannoval Channel Strip.vst3"
lv2="$artefacts/LV2/Brannoval Channel Strip.lv2"

for needed in "$timing" "$vst3" "$lv2"; do
    if [ ! -e "$needed" ]; then
        echo "compare-peers: missing $needed; build the plug-in and brannoval_chain_timing first" >&2
        exit 1
    fi
done

calf=http://calf.sourceforge.net/plugins
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# A home of its own: no copy installed in ~/.lv2 can stand in for the bundle under test, and no
# user setting reaches the runs.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"

# Prints the processing seconds of one run.
run() {
    # A display of its own: without one JUCE falls back to :0, which may belong to another
    # session and vanish mid-run.
    xvfb-run -a taskset -c "$core" "$timing" --rate "$rate" --seconds "$seconds" "$@" 2>"$work/stderr" \
        | sed -n 's/^Processing seconds: *//p' | grep . || { cat "$work/stderr" >&2; exit 1; }
}

round=1
while [ "$round" -le "$rounds" ]; do
    run "$vst3" >>"$work/vst3"
    run "$lv2" >>"$work/lv2"
    run $calf/TransientDesigner $calf/Equalizer5Band $calf/Compressor $calf/TapeSimulator $calf/Limiter >>"$work/calf"
    echo "round $round of $rounds done" >&2
    round=$((round + 1))
done

median() {
    sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2 == 1) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

calfMedian=$(median "$work/calf")
echo "$seconds s of stereo noise at $rate Hz, block 512, core $core, median of $rounds interleaved rounds:"

for name in vst3 lv2 calf; do
    m=$(median "$work/$name")
    awk -v name="$name" -v m="$m" -v s="$seconds" -v calf="$calfMedian" 'BEGIN {
        label = (name == "vst3") ? "Brannoval VST3" : (name == "lv2") ? "Brannoval LV2" : "Calf chain"
        printf "  %-15s %8.3f s  %6.1fx real time  %5.2f x the Calf chain'"'"'s time\n", label, m, s / m, m / calf
    }'
done
