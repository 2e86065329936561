#!/bin/sh
# Builds the plug-in, installs it for the current user (LV2 into ~/.lv2, VST3 into ~/.vst3) and
# renders the built-in demo through the installed VST3, as a host would.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
artefacts="$build/BrannovalChannelStrip_artefacts/Release"
output="$root/build/demo/brannoval-demo.wav"

if [ "${BRANNOVAL_SKIP_INSTALL:-0}" != 1 ]; then
    "$root/tools/install-dependencies.sh"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target BrannovalChannelStrip_All brannoval_host

mkdir -p "$HOME/.lv2" "$HOME/.vst3" "$(dirname "$output")"
rm -rf "$HOME/.lv2/Brannoval Channel Strip.lv2" "$HOME/.vst3/Brannoval Channel Strip.vst3"
cp -R "$artefacts/LV2/Brannoval Channel Strip.lv2" "$HOME/.lv2/"
cp -R "$artefacts/VST3/Brannoval Channel Strip.vst3" "$HOME/.vst3/"
echo "Installed the LV2 into $HOME/.lv2 and the VST3 into $HOME/.vst3"

"$build/tools/host/brannoval-host" render "$HOME/.vst3/Brannoval Channel Strip.vst3" -o "$output"
echo "The demo rendered through the plug-in is in $output"
