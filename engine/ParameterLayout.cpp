/*
 * Builds the parameter list that the processor's constructor hands to its value tree state. Small
 * helpers turn an id, a name and a range into a switch or a float parameter, with its text made by
 * a formatter. Frequencies, times and the tape type are held as positions in a table, and both the
 * range and the text of such a parameter come from that table. The ids are the keys for lookups
 * and saved state, so changing one breaks both.
 */
#include "engine/PluginProcessor.h"
#include "engine/ValueTexts.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// Gives every parameter the same JUCE version hint, 1. Audio Unit builds order parameters by this
// hint, so one added after a release needs a higher hint to keep existing automation aligned.
juce::ParameterID parameterId (const juce::String& id)
{
    return { id, 1 };
}

void addSwitch (Layout& layout, const juce::String& id, const juce::String& name, bool defaultOn)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (parameterId (id), name, defaultOn));
}

void addFloat (Layout& layout, const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
               float defaultValue, const juce::String& label, std::function<juce::String (float)> text)
{
    auto attributes = juce::AudioParameterFloatAttributes().withLabel (label);

    // An empty function leaves JUCE's own text in place. The wrapper drops the second argument,
    // the host's maximum text length, so these texts are not shortened here.
    if (text != nullptr)
        attributes = attributes.withStringFromValueFunction ([text = std::move (text)] (float value, int)
                                                             { return text (value); });

    layout.add (std::make_unique<juce::AudioParameterFloat> (parameterId (id), name, std::move (range), defaultValue, attributes));
}

// The framework's text: as many decimals as the step has, cut to the length the host asks for.
void addPlainParameter (Layout& layout, const juce::String& id, const juce::String& name, const juce::String& label,
                        float start, float end, float defaultValue, float step)
{
    // The step serves twice, as the range's interval and as the source of the decimals, so the
    // shown text agrees with the value it snaps to. The skew of 1 keeps the range linear.
    layout.add (std::make_unique<juce::AudioParameterFloat> (parameterId (id), name,
                                                             juce::NormalisableRange<float> (start, end, step, 1.0f),
                                                             defaultValue,
                                                             juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (brannoval::formatPlain (step))));
}

// A continuous position over a value table; its text reads the table at that position.
void addTableParameter (Layout& layout, const juce::String& id, const juce::String& name, int entryCount,
                        float defaultPosition, brannoval::PositionText text)
{
    // The last index is entryCount - 1, so five entries give 0 to 4. No interval is set, so a
    // position such as 1.5, halfway between the second and third entries, is a legal value.
    addFloat (layout, id, name, juce::NormalisableRange<float> (0.0f, static_cast<float> (entryCount - 1)),
              defaultPosition, {}, std::move (text));
}

// Shared by the compressor and the four dynamic bands, so equal knob positions mean equal
// thresholds on all of them.
juce::NormalisableRange<float> thresholdRange()
{
    return brannoval::printedStepsRange (brannoval::toVector (brannoval::tables::thresholdStepsDb));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout DruskStripAudioProcessor::createParameterLayout()
{
    using namespace brannoval;
    Layout layout;

    addSwitch (layout, "transientOn", "Transient", true);
    addSwitch (layout, "filtersOn", "Filters", true);
    addSwitch (layout, "eqOn", "EQ", true);
    addSwitch (layout, "compressorOn", "Compressor", true);
    addSwitch (layout, "tapeOn", "Tape", true);
    // getBypassParameter() finds this one by its id, so renaming it would leave the host without a
    // bypass parameter.
    addSwitch (layout, "masterBypass", "Bypass", false);
    addSwitch (layout, "compressorMode", "Compressor FET", false);

    addFloat (layout, "punch", "Punch", { -100.0f, 100.0f, 1.0f, 1.0f }, 0.0f, {}, formatSigned);
    addFloat (layout, "sustain", "Sustain", { -100.0f, 100.0f, 1.0f, 1.0f }, 0.0f, {}, formatSigned);

    addTableParameter (layout, "lowCut", "Low Cut", static_cast<int> (tables::lowCutFrequenciesHz.size()), 0.0f,
                       formatCut (toVector (tables::lowCutFrequenciesHz)));
    addTableParameter (layout, "highCut", "High Cut", static_cast<int> (tables::highCutFrequenciesHz.size()), 0.0f,
                       formatCut (toVector (tables::highCutFrequenciesHz)));

    struct EqBandRow
    {
        const char* frequencyId;
        const char* frequencyName;
        std::vector<float> frequencies;
        // An index into frequencies, not a value in Hz: 2 starts on the third entry, so that table
        // needs at least three.
        float defaultPosition;
        const char* gainId;
        const char* gainName;
    };

    const EqBandRow bands[] {
        { "lowFreq", "Low Bell Frequency", toVector (tables::lowBellFrequenciesHz), 2.0f, "lowGain", "Low Bell" },
        { "lowMidFreq", "Low Mid Frequency", toVector (tables::lowMidFrequenciesHz), 0.0f, "lowMidGain", "Low Mid" },
        { "highMidFreq", "High Mid Frequency", toVector (tables::highMidFrequenciesHz), 1.0f, "highMidGain", "High Mid" },
        { "highShelfFreq", "High Shelf Frequency", toVector (tables::highShelfFrequenciesHz), 2.0f, "highShelfGain", "High Shelf" },
    };

    // Adds frequency and then gain for each band, eight parameters in all, in the order of the
    // rows.
    for (const auto& band : bands)
    {
        addTableParameter (layout, band.frequencyId, band.frequencyName, static_cast<int> (band.frequencies.size()),
                           band.defaultPosition, formatTableHz (band.frequencies));
        addPlainParameter (layout, band.gainId, band.gainName, "dB", -12.0f, 12.0f, 0.0f, 0.1f);
    }

    addFloat (layout, "compressorThreshold", "Threshold", thresholdRange(), 0.0f, "dB", formatThreshold);

    addTableParameter (layout, "compressorAttack", "Attack", static_cast<int> (tables::compressorAttackTimesMs.size()), 1.0f,
                       formatTableMs (toVector (tables::compressorAttackTimesMs)));
    // Position 3 is the fourth release time; a shorter table would leave the default outside the
    // range.
    addTableParameter (layout, "compressorRelease", "Release", static_cast<int> (tables::compressorReleaseTimesMs.size()), 3.0f,
                       formatTableMs (toVector (tables::compressorReleaseTimesMs)));
    addPlainParameter (layout, "compressorMakeup", "Makeup", "dB", 0.0f, 12.0f, 0.0f, 0.1f);

    // The range follows the number of names. TapeModel::targetFor() blends its voices by a
    // position of the same kind, so names and voices must agree in number and order.
    addTableParameter (layout, "tapeType", "Tape Type", tables::tapeNames().size(), 2.0f, formatTapeType);
    addPlainParameter (layout, "tapeSaturation", "Saturation", "%", 0.0f, 100.0f, 20.0f, 1.0f);
    addPlainParameter (layout, "wowFlutter", "Wow / Flutter", "%", 0.0f, 100.0f, 25.0f, 1.0f);
    addPlainParameter (layout, "tapeMix", "Tape Mix", "%", 0.0f, 100.0f, 100.0f, 1.0f);
    addPlainParameter (layout, "outputGain", "Output", "dB", -12.0f, 12.0f, 0.0f, 0.1f);
    addPlainParameter (layout, "inputGain", "Input", "dB", -12.0f, 12.0f, 0.0f, 0.1f);

    addFloat (layout, "lowShape", "Low Shape", { 0.0f, 1.0f }, 0.5f, {}, formatShape);
    addFloat (layout, "highShape", "High Shape", { 0.0f, 1.0f }, 0.0f, {}, formatShape);

    addFloat (layout, "lowMidQ", "Low Mid Q", qRange(), 0.8f, "Q", formatQ);
    addFloat (layout, "highMidQ", "High Mid Q", qRange(), 0.8f, "Q", formatQ);

    // The last argument is an index into the choices, so 1 starts on Post.
    layout.add (std::make_unique<juce::AudioParameterChoice> (parameterId ("transientPosition"), "Transient Position",
                                                              juce::StringArray { "Pre", "Post" }, 1));

    const std::pair<const char*, const char*> dynamicBands[] {
        { "low", "Low" }, { "lowMid", "Low Mid" }, { "highMid", "High Mid" }, { "high", "High" }
    };

    for (const auto& [key, name] : dynamicBands)
    {
        // The key builds the ids: lowMid gives lowMidDynamic and lowMidDynamicThreshold. The
        // juce::String conversion is needed because two character pointers cannot be joined with
        // +.
        addSwitch (layout, juce::String (key) + "Dynamic", juce::String (name) + " Dynamic", false);
        addFloat (layout, juce::String (key) + "DynamicThreshold", juce::String (name) + " Dynamic Threshold",
                  thresholdRange(), 0.0f, "dB", formatThreshold);
    }

    addFloat (layout, "compressorRatio", "Ratio", ratioRange(), 4.0f, {}, formatRatio);
    addPlainParameter (layout, "compressorMix", "Compressor Mix", "%", 0.0f, 100.0f, 100.0f, 1.0f);
    addFloat (layout, "limit", "Limit", { -12.0f, 0.0f, 0.1f, 1.0f }, 0.0f, "dB", formatLimit);
    addPlainParameter (layout, "tapeBias", "Tape Bias", "%", -100.0f, 100.0f, 0.0f, 1.0f);
    addFloat (layout, "width", "Width", widthRange(), 100.0f, "%", formatWidth);

    return layout;
}
