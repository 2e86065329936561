// DruskStripAudioProcessor's createParameterLayout, made from the parameter table.
#include "engine/processor/PluginProcessor.h"
#include "engine/processor/ValueTexts.h"

namespace
{
using namespace brannoval;

/** Makes one parameter of a row, given the row's ID and name. */
using Shape = std::function<std::unique_ptr<juce::RangedAudioParameter> (const juce::ParameterID&, const juce::String& name)>;

Shape onOff (bool defaultOn)
{
    return [=] (const juce::ParameterID& id, const juce::String& name)
    { return std::make_unique<juce::AudioParameterBool> (id, name, defaultOn); };
}

Shape choice (const juce::StringArray& choices, int defaultIndex)
{
    return [=] (const juce::ParameterID& id, const juce::String& name)
    { return std::make_unique<juce::AudioParameterChoice> (id, name, choices, defaultIndex); };
}

Shape continuous (juce::NormalisableRange<float> range, float defaultValue, const char* label, PositionText text)
{
    return [=] (const juce::ParameterID& id, const juce::String& name)
    {
        const auto attributes = juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction ([text] (float value, int)
                                                                                                                     { return text (value); });
        return std::make_unique<juce::AudioParameterFloat> (id, name, range, defaultValue, attributes);
    };
}

// The framework's text: as many decimals as the step has, cut to the length the host asks for.
Shape plain (const char* label, float start, float end, float defaultValue, float step)
{
    return [=] (const juce::ParameterID& id, const juce::String& name)
    {
        const auto attributes = juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (formatPlain (step));
        return std::make_unique<juce::AudioParameterFloat> (id, name, juce::NormalisableRange<float> (start, end, step, 1.0f), defaultValue, attributes);
    };
}

// A continuous position over a list of named entries; its text reads the entry at that position.
Shape namedPositions (int entryCount, float defaultPosition, PositionText text)
{
    return continuous (juce::NormalisableRange<float> (0.0f, static_cast<float> (entryCount - 1)), defaultPosition, "", std::move (text));
}

// A continuous position over a value table; its text reads the table at that position.
template<size_t size>
Shape tablePosition (const std::array<float, size>& table, float defaultPosition, PositionText (*textFor) (std::vector<float>))
{
    return namedPositions (static_cast<int> (size), defaultPosition, textFor (toVector (table)));
}

juce::NormalisableRange<float> thresholdRange()
{
    return printedStepsRange (toVector (tables::thresholdStepsDb));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout DruskStripAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

#define BRANNOVAL_ADD_PARAMETER(id, name, shape) layout.add (shape ({ #id, 1 }, name));
    BRANNOVAL_FOR_EACH_PARAMETER (BRANNOVAL_ADD_PARAMETER)
#undef BRANNOVAL_ADD_PARAMETER

    return layout;
}
