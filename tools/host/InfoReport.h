#pragma once

#include "tools/host/PluginLoader.h"

namespace brannoval::host
{

/** Prints what a host learns about a plug-in: identity, MIDI, bypass, latency, tail, bus layouts,
    parameters and programs. The latency is read after one block of silence at the given rate and block
    size (an LV2 plug-in reports it from its first run); the layouts are asked of the released instance. */
void printInfoReport (std::ostream& out, LoadedPlugin& plugin, double sampleRate, int blockSize);

} // namespace brannoval::host
