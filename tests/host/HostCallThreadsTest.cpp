#include "tests/host/HostedPlugin.h"
#include "tests/host/Vst3DirectHost.h"

#include <gtest/gtest.h>

namespace brannoval::test
{
namespace
{
    /** Every parameter moved a little in every block, as a host's automation lanes do. */
    std::vector<std::vector<Vst3DirectHost::ParameterChange>> sweepOfEveryParameter (const Vst3DirectHost& host, int numBlocks)
    {
        std::vector<std::vector<Vst3DirectHost::ParameterChange>> blocks (static_cast<size_t> (numBlocks));

        for (size_t block = 0; block < blocks.size(); ++block)
            for (const auto id : host.parameterIds())
                blocks[block].push_back ({ id, static_cast<double> (block + 1) / static_cast<double> (numBlocks + 1) });

        return blocks;
    }

    std::vector<HostCall> fromOtherThreads (const std::vector<HostCall>& calls)
    {
        std::vector<HostCall> foreign;
        std::copy_if (calls.begin(), calls.end(), std::back_inserter (foreign), [] (const auto& call)
                      { return ! call.onHostThread; });
        return foreign;
    }

    // A VST3 host takes the calls of a plug-in on its own thread: one from a thread of the plug-in's
    // runs inside the host beside the host's own work and can corrupt it.
    TEST (HostCallThreads, Vst3CallsItsHostOnlyFromTheHostsThread)
    {
        const auto host = Vst3DirectHost::load (builtPlugin (PluginFormat::vst3));
        ASSERT_NE (host, nullptr);

        host->prepare (48000.0, 512);
        host->process (4);

        host->setParameter (host->parameterIds().front(), 0.75);
        host->process (1);
        host->restoreState();
        host->process (1);

        for (const auto program : { 3, 7 })
        {
            host->selectProgram (program);
            host->process (2);
        }

        host->process (sweepOfEveryParameter (*host, 8));
        host->prepare (48000.0, 256);
        host->process (4);
        host->letLateCallsArrive();

        for (const auto& call : fromOtherThreads (host->calls()))
            ADD_FAILURE() << call;
    }

    // The latency depends on the rate, and JUCE 7.0.5's VST3 wrapper announces a new one from its own
    // message thread when the host changed the rate on another: the one call that cannot come from the
    // host's thread. It comes once per change of rate, and carries nothing else.
    TEST (HostCallThreads, Vst3AtAnotherRateOnlyTheLatencyNoticeComesFromElsewhere)
    {
        const auto host = Vst3DirectHost::load (builtPlugin (PluginFormat::vst3));
        ASSERT_NE (host, nullptr);

        host->prepare (48000.0, 512);
        host->process (2);
        host->prepare (44100.0, 512);
        host->process (2);
        host->letLateCallsArrive();

        const auto foreign = fromOtherThreads (host->calls());
        EXPECT_LE (foreign.size(), 1u);

        for (const auto& call : foreign)
            EXPECT_TRUE (call.isLatencyNoticeOnly()) << call;
    }
} // namespace
} // namespace brannoval::test
