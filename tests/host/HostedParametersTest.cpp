#include "tests/host/HostedPlugin.h"

#include <gtest/gtest.h>

namespace brannoval::test
{
namespace
{

    /** What a host sees of one parameter: the defaults and ranges are in the parameter's own units. */
    struct HostedParameterRow
    {
        const char* id;
        const char* name;
        const char* label;
        const char* defaultText;
        float defaultValue, minimum, maximum;
    };

    // In host order.
    const HostedParameterRow parameterRows[] {
        { "transientOn", "Transient", "", "On", 1.0f, 0.0f, 1.0f },
        { "filtersOn", "Filters", "", "On", 1.0f, 0.0f, 1.0f },
        { "eqOn", "EQ", "", "On", 1.0f, 0.0f, 1.0f },
        { "compressorOn", "Compressor", "", "On", 1.0f, 0.0f, 1.0f },
        { "tapeOn", "Tape", "", "On", 1.0f, 0.0f, 1.0f },
        { "masterBypass", "Bypass", "", "Off", 0.0f, 0.0f, 1.0f },
        { "compressorMode", "Compressor FET", "", "Off", 0.0f, 0.0f, 1.0f },
        { "punch", "Punch", "", "0", 0.0f, -100.0f, 100.0f },
        { "sustain", "Sustain", "", "0", 0.0f, -100.0f, 100.0f },
        { "lowCut", "Low Cut", "", "Off", 0.0f, 0.0f, 8.0f },
        { "highCut", "High Cut", "", "Off", 0.0f, 0.0f, 6.0f },
        { "lowFreq", "Low Bell Frequency", "", "60 Hz", 2.0f, 0.0f, 4.0f },
        { "lowGain", "Low Bell", "dB", "0.0", 0.0f, -12.0f, 12.0f },
        { "lowMidFreq", "Low Mid Frequency", "", "200 Hz", 0.0f, 0.0f, 4.0f },
        { "lowMidGain", "Low Mid", "dB", "0.0", 0.0f, -12.0f, 12.0f },
        { "highMidFreq", "High Mid Frequency", "", "1.00 kHz", 1.0f, 0.0f, 4.0f },
        { "highMidGain", "High Mid", "dB", "0.0", 0.0f, -12.0f, 12.0f },
        { "highShelfFreq", "High Shelf Frequency", "", "10.0 kHz", 2.0f, 0.0f, 4.0f },
        { "highShelfGain", "High Shelf", "dB", "0.0", 0.0f, -12.0f, 12.0f },
        { "compressorThreshold", "Threshold", "dB", "0.0", 0.0f, -40.0f, 0.0f },
        { "compressorAttack", "Attack", "", "0.20 ms", 1.0f, 0.0f, 8.0f },
        { "compressorRelease", "Release", "", "300 ms", 3.0f, 0.0f, 6.0f },
        { "compressorMakeup", "Makeup", "dB", "0.0", 0.0f, 0.0f, 12.0f },
        { "tapeType", "Tape Type", "", "15 IPS", 2.0f, 0.0f, 3.0f },
        { "tapeSaturation", "Saturation", "%", "20", 20.0f, 0.0f, 100.0f },
        { "wowFlutter", "Wow / Flutter", "%", "25", 25.0f, 0.0f, 100.0f },
        { "tapeMix", "Tape Mix", "%", "100", 100.0f, 0.0f, 100.0f },
        { "outputGain", "Output", "dB", "0.0", 0.0f, -12.0f, 12.0f },
        { "inputGain", "Input", "dB", "0.0", 0.0f, -12.0f, 12.0f },
        { "lowShape", "Low Shape", "", "BELL Q 0.7", 0.5f, 0.0f, 1.0f },
        { "highShape", "High Shape", "", "SHELF 0.7", 0.0f, 0.0f, 1.0f },
        { "lowMidQ", "Low Mid Q", "Q", "Q 0.80", 0.8f, 0.4f, 3.0f },
        { "highMidQ", "High Mid Q", "Q", "Q 0.80", 0.8f, 0.4f, 3.0f },
        { "transientPosition", "Transient Position", "", "Post", 1.0f, 0.0f, 1.0f },
        { "lowDynamic", "Low Dynamic", "", "Off", 0.0f, 0.0f, 1.0f },
        { "lowDynamicThreshold", "Low Dynamic Threshold", "dB", "0.0", 0.0f, -40.0f, 0.0f },
        { "lowMidDynamic", "Low Mid Dynamic", "", "Off", 0.0f, 0.0f, 1.0f },
        { "lowMidDynamicThreshold", "Low Mid Dynamic Threshold", "dB", "0.0", 0.0f, -40.0f, 0.0f },
        { "highMidDynamic", "High Mid Dynamic", "", "Off", 0.0f, 0.0f, 1.0f },
        { "highMidDynamicThreshold", "High Mid Dynamic Threshold", "dB", "0.0", 0.0f, -40.0f, 0.0f },
        { "highDynamic", "High Dynamic", "", "Off", 0.0f, 0.0f, 1.0f },
        { "highDynamicThreshold", "High Dynamic Threshold", "dB", "0.0", 0.0f, -40.0f, 0.0f },
        { "compressorRatio", "Ratio", "", "4.0:1", 4.0f, 1.5f, 20.0f },
        { "compressorMix", "Compressor Mix", "%", "100", 100.0f, 0.0f, 100.0f },
        { "limit", "Limit", "dB", "Off", 0.0f, -12.0f, 0.0f },
        { "tapeBias", "Tape Bias", "%", "0", 0.0f, -100.0f, 100.0f },
        { "width", "Width", "%", "100 %", 100.0f, 0.0f, 150.0f },
    };

    constexpr int numPluginParameters = 47;

    bool isSwitchOrChoice (const HostedParameterRow& row)
    {
        return row.minimum == 0.0f && row.maximum == 1.0f && juce::StringArray { "On", "Off", "Pre", "Post" }.contains (row.defaultText);
    }

    TEST (HostedParameters, TableHasEveryParameterOnce)
    {
        ASSERT_EQ (static_cast<int> (std::size (parameterRows)), numPluginParameters);

        juce::StringArray ids;

        for (const auto& row : parameterRows)
            ids.addIfNotAlreadyThere (row.id);

        EXPECT_EQ (ids.size(), numPluginParameters);
    }

    // VST3 hosts see the plug-in's order, names, labels and texts; the IDs arrive as JUCE's hashed numbers.
    TEST (HostedParameters, Vst3ShowsOrderNamesLabelsAndDefaultTexts)
    {
        const auto hosted = HostedPlugin::load (PluginFormat::vst3);
        ASSERT_NE (hosted, nullptr);
        const auto& parameters = hosted->instance().getParameters();

        for (int index = 0; index < numPluginParameters; ++index)
        {
            const auto& row = parameterRows[index];
            auto* parameter = hosted->parameter (row.id);
            ASSERT_NE (parameter, nullptr) << row.id;

            EXPECT_EQ (parameter->getParameterIndex(), index) << row.id;
            EXPECT_EQ (parameter->getName (128), row.name) << row.id;
            EXPECT_EQ (parameter->getLabel(), row.label) << row.id;
            EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 128), row.defaultText) << row.id;
            EXPECT_EQ (parameter->getCurrentValueAsText(), row.defaultText) << row.id;
            EXPECT_TRUE (parameter->isAutomatable()) << row.id;
        }

        // VST3 adds an automatable program parameter of its own, but only for a list of more than one.
        const auto numPrograms = hosted->instance().getNumPrograms();

        if (numPrograms > 1)
        {
            ASSERT_EQ (parameters.size(), numPluginParameters + 1);
            EXPECT_EQ (parameters.getLast()->getName (128), "Program");
            EXPECT_EQ (parameters.getLast()->getText (0.0f, 128), hosted->instance().getProgramName (0));
        }
        else
        {
            EXPECT_EQ (numPrograms, 1);
            EXPECT_EQ (parameters.size(), numPluginParameters);
        }
    }

    // JUCE's LV2 host lists the parameters by URI and shows plain numbers without labels; what it must
    // get right from the bundle is each parameter's name, default and range in the parameter's own units.
    TEST (HostedParameters, Lv2ShowsNamesDefaultsAndRanges)
    {
        const auto hosted = HostedPlugin::load (PluginFormat::lv2);
        ASSERT_NE (hosted, nullptr);
        auto& instance = hosted->instance();

        // Besides the plug-in's own parameters, only the host's bypass (the "enabled" port) is listed.
        ASSERT_EQ (instance.getParameters().size(), numPluginParameters + 1);

        for (const auto& row : parameterRows)
        {
            auto* parameter = hosted->parameter (row.id);
            ASSERT_NE (parameter, nullptr) << row.id;
            EXPECT_NE (parameter, instance.getBypassParameter()) << row.id;
            EXPECT_EQ (parameter->getName (128), row.name) << row.id;

            const auto defaultText = parameter->getText (parameter->getDefaultValue(), 128);

            if (isSwitchOrChoice (row))
            {
                EXPECT_EQ (defaultText, row.defaultText) << row.id;
                continue;
            }

            EXPECT_NEAR (defaultText.getFloatValue(), row.defaultValue, 1.0e-4f) << row.id;
            EXPECT_NEAR (parameter->getText (0.0f, 128).getFloatValue(), row.minimum, 1.0e-4f) << row.id;
            EXPECT_NEAR (parameter->getText (1.0f, 128).getFloatValue(), row.maximum, 1.0e-4f) << row.id;
        }
    }

} // namespace
} // namespace brannoval::test
