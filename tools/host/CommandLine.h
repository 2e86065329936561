#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace brannoval::host
{

/** What the user asked for on the command line. */
struct HostOptions
{
    enum class Command
    {
        info,
        render,
        help
    };

    Command command = Command::help;
    juce::String plugin;
    juce::File input;
    juce::File output;
    std::vector<std::pair<juce::String, juce::String>> parameterSettings;
    std::optional<juce::String> program;
    juce::File stateIn;
    juce::File stateOut;
    std::optional<double> sampleRate;
    int blockSize = 512;
};

/** Parses the arguments (without the program name); a failed result carries a message for the user. */
juce::Result parseCommandLine (const juce::StringArray& arguments, HostOptions& options);

/** The text that --help prints. */
juce::String usageText();

} // namespace brannoval::host
