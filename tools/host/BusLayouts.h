#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace brannoval::host
{

/** A main-bus layout under the name a host's report gives it. */
struct NamedLayout
{
    juce::String name;
    juce::AudioProcessor::BusesLayout layout;
};

/** The layouts the info report tries: mono and stereo each way, a disabled input, and 5.1. */
std::vector<NamedLayout> layoutsToTry();

/** A layout of one main input and one main output bus with these channel sets. */
juce::AudioProcessor::BusesLayout mainBusLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);

/** The layout for a source of numInputChannels: stereo output where the plug-in takes it, else as many
    outputs as inputs; a mono source may also feed a stereo-only plug-in. Fails when the plug-in accepts
    none of these. Ask while the instance is not prepared. */
juce::Result chooseLayoutForInput (const juce::AudioPluginInstance& instance, int numInputChannels,
                                   juce::AudioProcessor::BusesLayout& chosen);

} // namespace brannoval::host
