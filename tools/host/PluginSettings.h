#pragma once

#include "tools/host/CommandLine.h"
#include "tools/host/PluginLoader.h"

namespace brannoval::host
{

/** Reads a state file for --state-in; fails when it is missing or empty. */
juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& state);

/** A host stores a plug-in's state in a form of its own per format; fails, naming the file, when the
    state was not saved through this format. */
juce::Result checkStateFormat (const juce::MemoryBlock& state, const juce::PluginDescription& description,
                               const juce::File& file);

/** Applies, in order, the saved state (when not empty), the program and the parameter settings.
    Adds a line per program or parameter setting to applied, with what the plug-in then shows. */
juce::Result applySettings (LoadedPlugin& plugin, const HostOptions& options, const juce::MemoryBlock& state,
                            juce::StringArray& applied);

} // namespace brannoval::host
