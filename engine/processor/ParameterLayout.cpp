// DruskStripAudioProcessor's createParameterLayout.
#include "engine/processor/PluginProcessor.h"
#include "engine/processor/ValueTexts.h"

namespace
{
using brannoval::Param;

// Each parameter is made into its own slot, whatever order it is made in; the layout takes them in
// the order of `Param`, which is the order hosts see.
class ParameterSlots
{
public:
    void add (Param id, std::unique_ptr<juce::RangedAudioParameter> parameter)
    {
        auto& slot = slots[static_cast<size_t> (id)];
        jassert (slot == nullptr);
        slot = std::move (parameter);
    }

    juce::AudioProcessorValueTreeState::ParameterLayout inHostOrder()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        for (auto& slot : slots)
        {
            jassert (slot != nullptr);
            layout.add (std::move (slot));
        }

        return layout;
    }

private:
    std::array<std::unique_ptr<juce::RangedAudioParameter>, brannoval::numParameters> slots;
};

using Layout = ParameterSlots;

juce::ParameterID parameterId (Param parameter)
{
    return { brannoval::idOf (parameter), 1 };
}

void addSwitch (Layout& layout, Param id, const juce::String& name, bool defaultOn)
{
    layout.add (id, std::make_unique<juce::AudioParameterBool> (parameterId (id), name, defaultOn));
}

void addFloat (Layout& layout, Param id, const juce::String& name, juce::NormalisableRange<float> range,
               float defaultValue, const juce::String& label, std::function<juce::String (float)> text)
{
    auto attributes = juce::AudioParameterFloatAttributes().withLabel (label);

    if (text != nullptr)
        attributes = attributes.withStringFromValueFunction ([text = std::move (text)] (float value, int)
                                                             { return text (value); });

    layout.add (id, std::make_unique<juce::AudioParameterFloat> (parameterId (id), name, std::move (range), defaultValue, attributes));
}

// The framework's text: as many decimals as the step has, cut to the length the host asks for.
void addPlainParameter (Layout& layout, Param id, const juce::String& name, const juce::String& label,
                        float start, float end, float defaultValue, float step)
{
    layout.add (id, std::make_unique<juce::AudioParameterFloat> (parameterId (id), name,
                                                                 juce::NormalisableRange<float> (start, end, step, 1.0f),
                                                                 defaultValue,
                                                                 juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (brannoval::formatPlain (step))));
}

// A continuous position over a value table; its text reads the table at that position.
void addTableParameter (Layout& layout, Param id, const juce::String& name, int entryCount,
                        float defaultPosition, brannoval::PositionText text)
{
    addFloat (layout, id, name, juce::NormalisableRange<float> (0.0f, static_cast<float> (entryCount - 1)),
              defaultPosition, {}, std::move (text));
}

juce::NormalisableRange<float> thresholdRange()
{
    return brannoval::printedStepsRange (brannoval::toVector (brannoval::tables::thresholdStepsDb));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout DruskStripAudioProcessor::createParameterLayout()
{
    using namespace brannoval;
    Layout layout;

    addSwitch (layout, Param::transientOn, "Transient", true);
    addSwitch (layout, Param::filtersOn, "Filters", true);
    addSwitch (layout, Param::eqOn, "EQ", true);
    addSwitch (layout, Param::compressorOn, "Compressor", true);
    addSwitch (layout, Param::tapeOn, "Tape", true);
    addSwitch (layout, Param::masterBypass, "Bypass", false);
    addSwitch (layout, Param::compressorMode, "Compressor FET", false);

    addFloat (layout, Param::punch, "Punch", { -100.0f, 100.0f, 1.0f, 1.0f }, 0.0f, {}, formatSigned);
    addFloat (layout, Param::sustain, "Sustain", { -100.0f, 100.0f, 1.0f, 1.0f }, 0.0f, {}, formatSigned);

    addTableParameter (layout, Param::lowCut, "Low Cut", static_cast<int> (tables::lowCutFrequenciesHz.size()), 0.0f,
                       formatCut (toVector (tables::lowCutFrequenciesHz)));
    addTableParameter (layout, Param::highCut, "High Cut", static_cast<int> (tables::highCutFrequenciesHz.size()), 0.0f,
                       formatCut (toVector (tables::highCutFrequenciesHz)));

    struct EqBandRow
    {
        Param frequencyId;
        const char* frequencyName;
        std::vector<float> frequencies;
        float defaultPosition;
        Param gainId;
        const char* gainName;
    };

    const EqBandRow bands[] {
        { Param::lowFreq, "Low Bell Frequency", toVector (tables::lowBellFrequenciesHz), 2.0f, Param::lowGain, "Low Bell" },
        { Param::lowMidFreq, "Low Mid Frequency", toVector (tables::lowMidFrequenciesHz), 0.0f, Param::lowMidGain, "Low Mid" },
        { Param::highMidFreq, "High Mid Frequency", toVector (tables::highMidFrequenciesHz), 1.0f, Param::highMidGain, "High Mid" },
        { Param::highShelfFreq, "High Shelf Frequency", toVector (tables::highShelfFrequenciesHz), 2.0f, Param::highShelfGain, "High Shelf" },
    };

    for (const auto& band : bands)
    {
        addTableParameter (layout, band.frequencyId, band.frequencyName, static_cast<int> (band.frequencies.size()),
                           band.defaultPosition, formatTableHz (band.frequencies));
        addPlainParameter (layout, band.gainId, band.gainName, "dB", -12.0f, 12.0f, 0.0f, 0.1f);
    }

    addFloat (layout, Param::compressorThreshold, "Threshold", thresholdRange(), 0.0f, "dB", formatThreshold);

    addTableParameter (layout, Param::compressorAttack, "Attack", static_cast<int> (tables::compressorAttackTimesMs.size()), 1.0f,
                       formatTableMs (toVector (tables::compressorAttackTimesMs)));
    addTableParameter (layout, Param::compressorRelease, "Release", static_cast<int> (tables::compressorReleaseTimesMs.size()), 3.0f,
                       formatTableMs (toVector (tables::compressorReleaseTimesMs)));
    addPlainParameter (layout, Param::compressorMakeup, "Makeup", "dB", 0.0f, 12.0f, 0.0f, 0.1f);

    addTableParameter (layout, Param::tapeType, "Tape Type", tables::tapeNames().size(), 2.0f, formatTapeType);
    addPlainParameter (layout, Param::tapeSaturation, "Saturation", "%", 0.0f, 100.0f, 20.0f, 1.0f);
    addPlainParameter (layout, Param::wowFlutter, "Wow / Flutter", "%", 0.0f, 100.0f, 25.0f, 1.0f);
    addPlainParameter (layout, Param::tapeMix, "Tape Mix", "%", 0.0f, 100.0f, 100.0f, 1.0f);
    addPlainParameter (layout, Param::outputGain, "Output", "dB", -12.0f, 12.0f, 0.0f, 0.1f);
    addPlainParameter (layout, Param::inputGain, "Input", "dB", -12.0f, 12.0f, 0.0f, 0.1f);

    addFloat (layout, Param::lowShape, "Low Shape", { 0.0f, 1.0f }, 0.5f, {}, formatShape);
    addFloat (layout, Param::highShape, "High Shape", { 0.0f, 1.0f }, 0.0f, {}, formatShape);

    addFloat (layout, Param::lowMidQ, "Low Mid Q", qRange(), 0.8f, "Q", formatQ);
    addFloat (layout, Param::highMidQ, "High Mid Q", qRange(), 0.8f, "Q", formatQ);

    layout.add (Param::transientPosition, std::make_unique<juce::AudioParameterChoice> (parameterId (Param::transientPosition), "Transient Position",
                                                                                        juce::StringArray { "Pre", "Post" }, 1));

    struct DynamicBandRow
    {
        Param switchId;
        Param thresholdId;
        const char* name;
    };

    const DynamicBandRow dynamicBands[] {
        { Param::lowDynamic, Param::lowDynamicThreshold, "Low" },
        { Param::lowMidDynamic, Param::lowMidDynamicThreshold, "Low Mid" },
        { Param::highMidDynamic, Param::highMidDynamicThreshold, "High Mid" },
        { Param::highDynamic, Param::highDynamicThreshold, "High" },
    };

    for (const auto& band : dynamicBands)
    {
        addSwitch (layout, band.switchId, juce::String (band.name) + " Dynamic", false);
        addFloat (layout, band.thresholdId, juce::String (band.name) + " Dynamic Threshold", thresholdRange(), 0.0f, "dB",
                  formatThreshold);
    }

    addFloat (layout, Param::compressorRatio, "Ratio", ratioRange(), 4.0f, {}, formatRatio);
    addPlainParameter (layout, Param::compressorMix, "Compressor Mix", "%", 0.0f, 100.0f, 100.0f, 1.0f);
    addFloat (layout, Param::limit, "Limit", { -12.0f, 0.0f, 0.1f, 1.0f }, 0.0f, "dB", formatLimit);
    addPlainParameter (layout, Param::tapeBias, "Tape Bias", "%", -100.0f, 100.0f, 0.0f, 1.0f);
    addFloat (layout, Param::width, "Width", widthRange(), 100.0f, "%", formatWidth);

    return layout.inHostOrder();
}
