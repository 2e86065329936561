#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brannoval::host
{

/** The hosted parameter whose plug-in-side ID is parameterId, or null.

    Hosts see JUCE plug-ins' IDs in each format's own form: VST3 as the number that JUCE derives
    from the ID (its string hash with the top bit cleared), LV2 as the parameter's URI, the
    plug-in's URI and the ID joined by a colon. */
juce::HostedAudioProcessorParameter* findParameterById (juce::AudioPluginInstance& instance,
                                                        const juce::PluginDescription& description,
                                                        const juce::String& parameterId);

/** Sets a parameter from text, read as a host's text entry would read it. */
void setParameterFromText (juce::AudioProcessorParameter& parameter, const juce::String& text);

/** The parameter's current value as the plug-in prints it, with its unit label unless the text shows it. */
juce::String describeValue (const juce::AudioProcessorParameter& parameter);

} // namespace brannoval::host
