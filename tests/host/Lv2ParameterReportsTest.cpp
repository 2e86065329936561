/*
 * Runs the built plug-in in a bare host and checks the parameter values it reports at the start,
 * after a saved state and after a preset. Each test makes its own host, uses up earlier reports
 * where they would get in the way, triggers one event and compares the next report with a table
 * through one shared helper. Where a test looks at a single run, the plug-in has to send the whole
 * set in that block.
 */
#include "tests/host/HostedPlugin.h"
#include "tests/host/Lv2DirectHost.h"

#include "engine/processor/ParameterIds.h"

#include <gtest/gtest.h>

// A bare LV2 host knows a parameter's value only from the plug-in's own messages: after
// instantiation, after a restored session and after a program change the plug-in reports all of them.
namespace brannoval::test
{
namespace
{
    using Values = std::map<juce::String, float>;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    juce::File savedStateFixture()
    {
        return juce::File (BRANNOVAL_HOST_FIXTURES_DIR).getChildFile ("lv2-state-saved-by-1.2.0.ttl");
    }

    /** Every parameter is reported: those listed with these values, the rest with their `fallback` ones. */
    void expectEveryParameterReported (const Values& reported, const Values& expected, const Values& fallback = {})
    {
        // The exact count also catches a report under an id that the loop below never asks for; it
        // has to change with the plug-in's set of parameters.
        EXPECT_EQ (reported.size(), size_t { 47 });

        for (const auto* id : parameterIds)
        {
            const auto found = reported.find (id);

            if (found == reported.end())
            {
                ADD_FAILURE() << id << " was not reported";
                continue;
            }

            const auto listed = expected.find (id);
            const auto other = fallback.find (id);
            // The expected value wins over the fallback: where a program lists lowCut as 1 and the
            // defaults say 0, 1 is wanted. An id in neither table leaves wanted null and only has
            // to be reported.
            const float* wanted = listed != expected.end()  ? &listed->second
                                  : other != fallback.end() ? &other->second
                                                            : nullptr;

            if (wanted != nullptr)
            {
                EXPECT_NEAR (found->second, *wanted, 1.0e-4) << id;
            }
        }
    }

    // Parameters not listed here, such as outputGain, are checked for presence alone when this is
    // the only table.
    const Values defaults {
        { "transientOn", 1.0f },
        { "masterBypass", 0.0f },
        { "punch", 0.0f },
        { "lowCut", 0.0f },
        { "highCut", 0.0f },
        { "lowFreq", 2.0f },
        { "lowGain", 0.0f },
        { "lowMidFreq", 0.0f },
        { "highMidFreq", 1.0f },
        { "highShelfFreq", 2.0f },
        { "compressorThreshold", 0.0f },
        { "compressorAttack", 1.0f },
        { "compressorRelease", 3.0f },
        { "compressorMode", 0.0f },
        { "tapeType", 2.0f },
        { "tapeSaturation", 20.0f },
        { "wowFlutter", 25.0f },
        { "tapeMix", 100.0f },
        { "lowShape", 0.5f },
        { "lowMidQ", 0.8f },
        { "transientPosition", 1.0f },
        { "compressorRatio", 4.0f },
        { "compressorMix", 100.0f },
        { "limit", 0.0f },
        { "width", 100.0f },
    };

    /** Runs blocks until the plug-in reports something, as a host keeps running it; empty after 10 s. */
    Values runUntilReported (Lv2DirectHost& host)
    {
        // 500 attempts with 20 ms between them give about 10 s. The first block with any message
        // ends the wait and its values are returned as they are, so a report spread over several
        // blocks would come back incomplete.
        for (int attempt = 0; attempt < 500; ++attempt)
        {
            if (auto reported = host.run(); ! reported.empty())
                return reported;

            juce::Thread::sleep (20);
        }

        return {};
    }

    TEST (Lv2ParameterReports, FirstRunReportsEveryParameterAtItsDefault)
    {
        Lv2DirectHost host (builtPlugin (PluginFormat::lv2), sampleRate, blockSize);
        ASSERT_TRUE (host.isReady());

        const auto first = host.run();
        expectEveryParameterReported (first, defaults);

        // What comes later repeats the same values: nothing moves and nothing echoes.
        for (int block = 0; block < 20; ++block)
        {
            // Compared exactly, without the tolerance used above. An id that was missing from the
            // first report makes at() throw.
            for (const auto& [id, value] : host.run())
                EXPECT_EQ (value, first.at (id)) << id << " in block " << block;

            juce::Thread::sleep (10);
        }
    }

    // Ardour runs one block right after instantiating or restoring the plug-in, to measure its
    // latency, and reads nothing the plug-in writes in it.
    TEST (Lv2ParameterReports, HostThatDiscardsItsFirstBlockStillHearsEveryValue)
    {
        for (const auto restoresSavedState : { false, true })
        {
            SCOPED_TRACE (restoresSavedState ? "after restoring a state" : "after instantiation");
            Lv2DirectHost host (builtPlugin (PluginFormat::lv2), sampleRate, blockSize);
            ASSERT_TRUE (host.isReady());

            if (restoresSavedState)
            {
                // Uses up the report that follows instantiation, so that it is not taken for the
                // one that follows the restore.
                runUntilReported (host);
                host.restoreState (savedStateFixture().loadFileAsString());
            }

            // This block stands for the one the host ignores: its values are dropped, and the full
            // set must still come in a later block.
            host.run();
            const auto reported = runUntilReported (host);
            // No fallback is given for the restored state, so apart from lowCut and width the ids
            // are checked for presence alone.
            expectEveryParameterReported (reported, restoresSavedState ? Values { { "lowCut", 3.5f }, { "width", 120.0f } } : defaults);
        }
    }

    TEST (Lv2ParameterReports, StateSavedByAnEarlierBuildIsReportedWithEveryValueItHolds)
    {
        Lv2DirectHost host (builtPlugin (PluginFormat::lv2), sampleRate, blockSize);
        ASSERT_TRUE (host.isReady());
        host.run();

        const auto saved = savedStateFixture().loadFileAsString();
        // A missing file loads as an empty string, which would otherwise look like a failure to
        // restore.
        ASSERT_TRUE (saved.isNotEmpty()) << savedStateFixture().getFullPathName();
        host.restoreState (saved);

        // Saved as the program "Kick" with eleven values then changed by hand.
        const Values savedValues {
            { "lowCut", 3.5f },
            { "highCut", 2.0f },
            { "lowFreq", 1.0f },
            { "lowGain", -4.5f },
            { "lowMidFreq", 2.0f },
            { "lowMidGain", -3.0f },
            { "lowMidQ", 1.5f },
            { "highMidFreq", 3.5f },
            { "highMidGain", 2.0f },
            { "punch", 35.0f },
            { "compressorMode", 1.0f },
            { "compressorThreshold", -14.0f },
            { "compressorAttack", 5.0f },
            { "compressorRelease", 1.0f },
            { "compressorRatio", 8.0f },
            { "tapeType", 1.0f },
            { "tapeSaturation", 30.0f },
            { "outputGain", -1.0f },
            { "width", 120.0f },
            { "transientPosition", 0.0f },
        };

        // Values the table does not list must stand at their defaults, for example tapeMix at 100.
        expectEveryParameterReported (host.run(), savedValues, defaults);
    }

    TEST (Lv2ParameterReports, ProgramChangeReportsEveryParameter)
    {
        Lv2DirectHost host (builtPlugin (PluginFormat::lv2), sampleRate, blockSize);
        ASSERT_TRUE (host.isReady());
        host.run();

        host.applyPreset ("Kick");

        const Values kick {
            { "lowCut", 1.0f },
            { "lowFreq", 1.0f },
            { "lowGain", 3.0f },
            { "lowMidFreq", 2.0f },
            { "lowMidGain", -3.0f },
            { "lowMidQ", 1.6f },
            { "highMidFreq", 3.5f },
            { "highMidGain", 2.0f },
            { "punch", 20.0f },
            { "compressorMode", 1.0f },
            { "compressorThreshold", -14.0f },
            { "compressorAttack", 5.0f },
            { "compressorRelease", 1.0f },
            { "tapeSaturation", 30.0f },
            { "outputGain", -1.0f },
        };

        // Parameters missing from the table have to be at their defaults, such as compressorRatio
        // at 4 and highCut at 0.
        expectEveryParameterReported (host.run(), kick, defaults);
    }
} // namespace
} // namespace brannoval::test
