#pragma once

#include "tools/host/CommandLine.h"
#include "tools/host/PluginLoader.h"

namespace brannoval::host
{

/** Reads a state file for --state-in; fails when it is missing or empty. */
juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& state);

/** Applies, in order, the saved state (when not empty), the program and the parameter settings.
    Adds a line per parameter setting to applied, with the value the plug-in then shows. */
juce::Result applySettings (LoadedPlugin& plugin, const HostOptions& options, const juce::MemoryBlock& state,
                            juce::StringArray& applied);

} // namespace brannoval::host
