#!/bin/sh
# The LV2 presets that lv2info lists for the built bundle are the 23 factory presets, by label.
#   lv2-presets.sh <folder holding the .lv2 bundle>
set -eu

if ! command -v lv2info > /dev/null 2>&1; then
    echo "lv2info (Debian package lilv-utils) is not installed"
    exit 77
fi

if [ ! -d "$1" ]; then
    echo "no LV2 bundle in this build: $1"
    exit 77
fi

expected="$(mktemp)"
actual="$(mktemp)"
trap 'rm -f "$expected" "$actual"' EXIT

cat > "$expected" << 'NAMES'
Acoustic
Backing Vocals
Bass Amp
Cassette Lo-Fi
Clean DI
Crunch Rhythm
DI Bass
Default
Drum Bus
Drum Smash
Gentle Master Warmth
Kick
Lead
Lead Vocal
Mix Bus Glue
Overheads
Room
Snare
Spoken / Podcast
Tape Fat Bass
Toms
Warm Tape Vocal
Wide Doubles
NAMES

# The labels follow the "Presets:" line, one per line, up to the next blank line.
LV2_PATH="$1" lv2info https://brannoval.com/plugins/channel-strip \
    | awk '/^\tPresets:/ { inside = 1; next } inside && /^[[:space:]]*$/ { exit } inside { sub (/^[[:space:]]+/, ""); print }' \
    | LC_ALL=C sort > "$actual"

if ! diff -u "$expected" "$actual"; then
    echo "the LV2 presets differ from the factory presets"
    exit 1
fi

echo "$(wc -l < "$actual") LV2 presets, labelled as the factory presets"
