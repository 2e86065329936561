/*
 * Finds a hosted parameter by the ID the plug-in gave it, then sets and prints its value as text.
 * The lookup converts the ID once into the form the loaded format reports and compares that with
 * the hosted parameters' IDs, so the description must belong to the same instance.
 */
#include "tools/host/ParameterLookup.h"

namespace brannoval::host
{

namespace
{
    juce::String hostedFormOf (const juce::String& parameterId, const juce::PluginDescription& description)
    {
        // The mask clears the top bit: a hash code of -1 becomes 0xffffffff, then 0x7fffffff, and
        // is compared as the decimal text 2147483647.
        if (description.pluginFormatName == "VST3")
            return juce::String (static_cast<juce::uint32> (parameterId.hashCode()) & 0x7fffffffu);

        if (description.pluginFormatName == "LV2")
            return "des:" + description.fileOrIdentifier + ":" + juce::URL::addEscapeChars (parameterId, true);

        return parameterId;
    }
} // namespace

juce::HostedAudioProcessorParameter* findParameterById (juce::AudioPluginInstance& instance,
                                                        const juce::PluginDescription& description,
                                                        const juce::String& parameterId)
{
    // Refused before conversion, since the VST3 and LV2 forms of an empty ID are not empty
    // themselves.
    if (parameterId.isEmpty())
        return nullptr;

    const auto wanted = hostedFormOf (parameterId, description);

    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == wanted)
                return hosted;

    return nullptr;
}

void setParameterFromText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    parameter.setValueNotifyingHost (parameter.getValueForText (text));
}

juce::String describeValue (const juce::AudioProcessorParameter& parameter)
{
    // Some texts carry their unit already ("50 %" with the label "%").
    const auto text = parameter.getCurrentValueAsText();
    const auto label = parameter.getLabel();
    return label.isEmpty() || text.endsWith (label) || text.startsWith (label) ? text : text + " " + label;
}

} // namespace brannoval::host
