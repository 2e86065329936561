#include "tests/host/HostedPlugin.h"
#include "tests/support/ParameterTable.h"

#include <gtest/gtest.h>

namespace brannoval::test
{
namespace
{

    constexpr int numPluginParameters = 47;

    bool isSwitchOrChoice (const ParameterRow& row)
    {
        return row.minimum == 0.0f && row.maximum == 1.0f && juce::StringArray { "On", "Off", "Pre", "Post" }.contains (row.defaultText);
    }

    TEST (HostedParameters, TableHasEveryParameterOnce)
    {
        ASSERT_EQ (static_cast<int> (std::size (hostOrder)), numPluginParameters);

        juce::StringArray ids;

        for (const auto& row : hostOrder)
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
            const auto& row = hostOrder[index];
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

        for (const auto& row : hostOrder)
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
