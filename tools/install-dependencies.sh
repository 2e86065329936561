#!/bin/sh
# Installs what building, testing and running the plug-in needs on Debian 12, and what building the
# plug-in validator and the stress test need.
set -eu

packages="
    build-essential cmake ninja-build ccache pkg-config clang clang-format-14 libclang-rt-14-dev
    juce-modules-source juce-tools
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libxrender-dev libxcomposite-dev libpng-dev libjpeg-dev zlib1g-dev
    libcurl4-openssl-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
    lilv-utils sordi xvfb xauth x11-utils libxtst6 strace iproute2 stress-ng
    ladspa-sdk libflac-dev libvorbis-dev libogg-dev
    fonts-dejavu-core fonts-vlgothic"

if [ "$(id -u)" -eq 0 ]; then
    sudo=""
else
    sudo="sudo"
fi

$sudo apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $packages
