#!/bin/sh
# The built LV2 bundle as LV2 hosts read it: lilv finds one plug-in with an absolute URI and lists its
# audio ports, the latency port it reports through, and the host's enabled and free-wheeling ports;
# and every preset is the bundle's own, which hosts then neither delete nor overwrite.
# Usage: check-lv2-bundle.sh <folder holding the .lv2 bundle> <expected plug-in URI>
set -u

folder=$1
expected_uri=$2
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for tool in lv2ls:lilv-utils lv2info:lilv-utils sordi:sordi; do
    if ! command -v "${tool%:*}" > /dev/null; then
        echo "FAIL: ${tool%:*} not found (Debian package ${tool#*:})"
        exit 1
    fi
done

LV2_PATH=$folder
export LV2_PATH

uris=$(lv2ls)
[ "$uris" = "$expected_uri" ] || fail "lv2ls lists '$uris', expected exactly '$expected_uri'"

case $uris in
    https://*) ;;
    *) fail "the plug-in URI '$uris' is not an absolute https URI" ;;
esac

info=$(lv2info "$expected_uri") || fail "lv2info cannot describe $expected_uri"

expect_line() {
    printf '%s\n' "$info" | grep -Eq "$1" || fail "lv2info shows no line matching: $1"
}

expect_line '^[[:space:]]*Name:[[:space:]]+Brannoval Channel Strip$'
expect_line '^[[:space:]]*Has latency:[[:space:]]+yes, reported by port [0-9]+$'

for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2 latency freeWheeling enabled; do
    expect_line "^[[:space:]]*Symbol:[[:space:]]+$symbol\$"
done

# The port named as the latency reporter is the output control port designated lv2:latency.
latency_port=$(printf '%s\n' "$info" | sed -n 's/^[[:space:]]*Has latency:[[:space:]]*yes, reported by port \([0-9]*\)$/\1/p')
port_block=$(printf '%s\n' "$info" | awk -v port="Port $latency_port:" '
    $0 ~ "^[[:space:]]*" port "$" { inside = 1; next }
    inside && /^[[:space:]]*Port [0-9]+:$/ { inside = 0 }
    inside { print }')

for line in 'Symbol:[[:space:]]+latency' 'lv2core#OutputPort' 'lv2core#ControlPort' 'Designation:[[:space:]]+http://lv2plug.in/ns/lv2core#latency' 'lv2core#reportsLatency'; do
    printf '%s\n' "$port_block" | grep -Eq "$line" || fail "latency port $latency_port has no '$line'"
done

[ "$failures" -eq 0 ] || { printf '%s\n' "$info"; exit 1; }

# Every statement of the bundle as N-Triples. A preset is the bundle's own to a host when it names
# a file inside the bundle (rdfs:seeAlso) or carries a comment; each preset here does both.
bundle=$(cd "$folder"/*.lv2 && pwd)
bundle_uri="file://$(printf '%s' "$bundle" | sed 's/ /%20/g')/"
triples=$(for file in "$bundle"/*.ttl; do sordi "file://$file"; done)
rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'
rdfs='http://www.w3.org/2000/01/rdf-schema#'
presets=$(printf '%s\n' "$triples" | sed -n "s|^<\([^>]*\)> <${rdf}type> <http://lv2plug.in/ns/ext/presets#Preset> \.\$|\1|p" | sort -u)
[ -n "$presets" ] || fail "the bundle describes no preset"

for preset in $presets; do
    printf '%s\n' "$triples" | grep -Fq "<$preset> <${rdfs}comment> \"" || fail "preset $preset has no rdfs:comment"
    files=$(printf '%s\n' "$triples" | sed -n "s|^<$preset> <${rdfs}seeAlso> <\([^>]*\)> \.\$|\1|p")
    [ -n "$files" ] || fail "preset $preset names no file of its own (rdfs:seeAlso)"

    for file in $files; do
        case $file in
            "$bundle_uri"*) [ -f "$bundle/${file#"$bundle_uri"}" ] || fail "preset $preset names $file, which the bundle lacks" ;;
            *) fail "preset $preset names $file, outside the bundle" ;;
        esac
    done
done

[ "$failures" -eq 0 ] || exit 1
echo "LV2 bundle: $expected_uri, latency reported by port $latency_port, $(printf '%s\n' "$presets" | wc -l) presets of its own"
