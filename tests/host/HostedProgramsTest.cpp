#include "tests/host/HostedPlugin.h"

#include "engine/processor/PluginProcessor.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brannoval::test
{
namespace
{
    /** How the host asks for a program: its own call, or a move of the Program parameter. */
    enum class ProgramRequest
    {
        hostCall,
        programParameter
    };

    void request (HostedPlugin& hosted, ProgramRequest how, int program)
    {
        auto& instance = hosted.instance();

        if (how == ProgramRequest::hostCall)
        {
            instance.setCurrentProgram (program);
            return;
        }

        auto* programParameter = instance.getParameters().getLast();
        ASSERT_EQ (programParameter->getName (128), "Program");
        programParameter->beginChangeGesture();
        programParameter->setValueNotifyingHost (static_cast<float> (program) / static_cast<float> (instance.getNumPrograms() - 1));
        programParameter->endChangeGesture();
    }

    // After a program change the host shows and automates what the plug-in now holds.
    TEST (HostedPrograms, Vst3HostSeesTheValuesOfTheProgramItSelected)
    {
        const auto hosted = HostedPlugin::load (PluginFormat::vst3);
        ASSERT_NE (hosted, nullptr);
        hosted->prepare();
        auto& instance = hosted->instance();

        DruskStripAudioProcessor reference;
        const auto& factories = reference.presetManager.factories;
        const auto limiting = std::find_if (factories.begin(), factories.end(), [] (const auto& preset)
                                            { return std::any_of (preset.values.begin(), preset.values.end(), [] (const auto& pair)
                                                                  { return pair.first == "limit"; }); });
        ASSERT_NE (limiting, factories.end());
        const auto program = static_cast<int> (limiting - factories.begin());

        for (const auto how : { ProgramRequest::hostCall, ProgramRequest::programParameter })
        {
            SCOPED_TRACE (how == ProgramRequest::hostCall ? "setCurrentProgram" : "Program parameter");
            request (*hosted, how, 0);
            guiTests::pumpMessages (100);

            // Moved by the user first: the program resets these to its own values or the defaults.
            hosted->set ("inputGain", "3");
            hosted->set ("compressorThreshold", "-6");
            guiTests::pumpMessages (50);

            request (*hosted, how, program);
            reference.presetManager.loadFactory (program);

            // The plug-in answers from its own message thread: wait for it, generously.
            const auto hostShowsReference = [&]
            {
                for (auto* expected : reference.presetManager.rangedParameters())
                {
                    auto* shown = hosted->parameter (expected->paramID);

                    if (shown == nullptr || std::abs (shown->getValue() - expected->getValue()) > 1.0e-5f)
                        return false;
                }

                return true;
            };

            for (int waitedMs = 0; waitedMs < 5000 && ! hostShowsReference(); waitedMs += 20)
                guiTests::pumpMessages (20);

            EXPECT_EQ (instance.getCurrentProgram(), program);

            for (auto* expected : reference.presetManager.rangedParameters())
            {
                auto* shown = hosted->parameter (expected->paramID);
                ASSERT_NE (shown, nullptr) << expected->paramID;
                EXPECT_NEAR (shown->getValue(), expected->getValue(), 1.0e-5f) << expected->paramID;
            }
        }

        instance.releaseResources();
    }
} // namespace
} // namespace brannoval::test
