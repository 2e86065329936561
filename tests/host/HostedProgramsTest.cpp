#include "tests/host/HostedPlugin.h"
#include "tests/host/Vst3DirectHost.h"

#include "engine/processor/PluginProcessor.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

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

    // A VST3 host that picks a program on its own thread, without a plug-in window, learns the values
    // inside that call and on that thread, as values: with no gesture around them, which a host takes
    // for the user's hand, and with nothing for a parameter the program left alone.
    TEST (HostedPrograms, Vst3ProgramPickedOnTheHostsThreadComesBackAsValuesWithoutGestures)
    {
        const auto host = Vst3DirectHost::load (builtPlugin (PluginFormat::vst3));
        ASSERT_NE (host, nullptr);
        host->prepare (48000.0, 512);
        host->process (1);

        DruskStripAudioProcessor reference;
        const auto ids = host->parameterIds();
        ASSERT_EQ (ids.size(), static_cast<size_t> (reference.getParameters().size()));

        for (const auto program : { 1, 5 })
        {
            SCOPED_TRACE (program);
            const auto& parameters = reference.getParameters();
            std::vector<float> before;

            for (auto* parameter : parameters)
                before.push_back (parameter->getValue());

            reference.presetManager.loadFactory (program);
            std::map<int64_t, double> expected;

            for (size_t i = 0; i < before.size(); ++i)
                if (const auto value = parameters[static_cast<int> (i)]->getValue(); value != before[i])
                    expected[ids[i]] = value;

            host->clearCalls();
            host->selectProgram (program);
            host->letLateCallsArrive();

            std::map<int64_t, double> sent;

            for (const auto& call : host->calls())
            {
                EXPECT_TRUE (call.onHostThread) << call;
                EXPECT_TRUE (call.isEdit()) << call;
                sent[call.argument] = call.value;
            }

            EXPECT_FALSE (expected.empty());
            EXPECT_EQ (sent.size(), expected.size());

            for (const auto& [id, value] : expected)
                EXPECT_NEAR (sent[id], value, 1.0e-6) << id;

            host->process (1);
        }
    }
} // namespace
} // namespace brannoval::test
