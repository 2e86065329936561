/*
 * Builds bus layouts with one main input and one main output, and asks a plug-in instance which of
 * them it accepts. One function supplies a fixed, named list for reporting, and another picks a
 * layout to fit a source's channel count. Both build their layouts through the same helper.
 */
#include "tools/host/BusLayouts.h"

namespace brannoval::host
{

juce::AudioProcessor::BusesLayout mainBusLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

std::vector<NamedLayout> layoutsToTry()
{
    using Set = juce::AudioChannelSet;

    return { { "mono -> mono", mainBusLayout (Set::mono(), Set::mono()) },
             { "stereo -> stereo", mainBusLayout (Set::stereo(), Set::stereo()) },
             { "mono -> stereo", mainBusLayout (Set::mono(), Set::stereo()) },
             { "stereo -> mono", mainBusLayout (Set::stereo(), Set::mono()) },
             { "disabled -> stereo", mainBusLayout (Set::disabled(), Set::stereo()) },
             { "5.1 -> 5.1", mainBusLayout (Set::create5point1(), Set::create5point1()) } };
}

juce::Result chooseLayoutForInput (const juce::AudioPluginInstance& instance, int numInputChannels,
                                   juce::AudioProcessor::BusesLayout& chosen)
{
    const auto input = juce::AudioChannelSet::canonicalChannelSet (numInputChannels);
    const auto stereo = juce::AudioChannelSet::stereo();
    // The order is the preference. A 6-channel source tries 6 in to stereo, then 6 in to 6 out; a
    // mono source tries mono to stereo, mono to mono, then the stereo pair added below.
    std::vector<juce::AudioProcessor::BusesLayout> candidates { mainBusLayout (input, stereo), mainBusLayout (input, input) };

    // As on a DAW's stereo track, a mono source can feed both inputs of a stereo-only plug-in.
    if (numInputChannels == 1)
        candidates.push_back (mainBusLayout (stereo, stereo));

    // The first accepted candidate wins. The instance is queried but not switched to it, and
    // chosen stays untouched on failure.
    for (const auto& candidate : candidates)
    {
        if (instance.checkBusesLayoutSupported (candidate))
        {
            chosen = candidate;
            return juce::Result::ok();
        }
    }

    return juce::Result::fail ("the plug-in accepts no layout for a " + juce::String (numInputChannels) + "-channel input");
}

} // namespace brannoval::host
