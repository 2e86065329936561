#include "tests/host/HostedPlugin.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace brannoval::test
{
namespace
{

    /** How the host bypasses the plug-in. */
    enum class BypassRoute
    {
        hostBypass,   // the host's own bypass: the parameter getBypassParameter() hands out
        masterBypass, // the plug-in's "masterBypass" parameter, set by ID as automation would
    };

    struct BypassCase
    {
        PluginFormat format;
        BypassRoute route;
    };

    void PrintTo (const BypassCase& c, std::ostream* out)
    {
        *out << formatName (c.format) << (c.route == BypassRoute::hostBypass ? " host bypass" : " masterBypass");
    }

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int crossfadeSamples = 960; // 20 ms at 48 kHz
    constexpr int bypassBlock = 20;
    constexpr int releaseBlock = 60;
    constexpr int numBlocks = 100;
    constexpr float sineAmplitude = 0.25f;
    constexpr double sineHz = 1000.0;

    void setBypass (HostedPlugin& hosted, BypassRoute route, bool bypassed)
    {
        if (route == BypassRoute::masterBypass)
        {
            hosted.set ("masterBypass", bypassed ? "On" : "Off");
            return;
        }

        auto* bypass = hosted.instance().getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
    }

    /** Largest |output - input delayed by latency| over [begin, end). */
    float largestDifferenceFromDry (const Channels& output, const Channels& input, int latency, int begin, int end)
    {
        float largest = 0.0f;

        for (size_t channel = 0; channel < output.size(); ++channel)
            for (int i = begin; i < end; ++i)
                largest = std::max (largest, std::abs (output[channel][static_cast<size_t> (i)] - input[channel][static_cast<size_t> (i - latency)]));

        return largest;
    }

    class HostedBypass : public testing::TestWithParam<BypassCase>
    {
    };

    // The processed signal is turned down 12 dB so that it cannot pass for the dry one. Bypass goes on
    // at one block and off at a later one; the host keeps running blocks in between.
    TEST_P (HostedBypass, CrossfadesToTheAlignedDrySignalAndStaysThere)
    {
        const auto& c = GetParam();
        const auto hosted = HostedPlugin::load (c.format, sampleRate, blockSize);
        ASSERT_NE (hosted, nullptr);
        hosted->prepare();
        hosted->set ("outputGain", "-12");

        const auto signal = sine (sineHz, sampleRate, numBlocks * blockSize, sineAmplitude);
        const Channels input { signal, signal };
        auto* masterBypass = hosted->parameter ("masterBypass");
        ASSERT_NE (masterBypass, nullptr);
        std::vector<float> masterBypassSeen;

        const auto output = hosted->process (input, [&] (int block)
                                             {
        masterBypassSeen.push_back (masterBypass->getValue());

        if (block == bypassBlock)
            setBypass (*hosted, c.route, true);

        if (block == releaseBlock)
            setBypass (*hosted, c.route, false); });

        const auto latency = hosted->instance().getLatencySamples();
        ASSERT_EQ (latency, 421);

        const auto bypassStart = bypassBlock * blockSize;
        const auto releaseStart = releaseBlock * blockSize;
        const auto end = numBlocks * blockSize;

        // Processed before, dry after the crossfade, processed again after the release.
        EXPECT_GT (largestDifferenceFromDry (output, input, latency, bypassStart - blockSize, bypassStart), 0.05f);
        EXPECT_LT (largestDifferenceFromDry (output, input, latency, bypassStart + crossfadeSamples, releaseStart), 1.0e-6f);
        EXPECT_GT (largestDifferenceFromDry (output, input, latency, releaseStart + crossfadeSamples, end), 0.05f);

        // The change is a crossfade, not a jump: half-way through, the output is still moving towards the
        // dry signal, and no sample steps further than the sine itself can.
        EXPECT_GT (largestDifferenceFromDry (output, input, latency, bypassStart + crossfadeSamples / 2,
                                             bypassStart + crossfadeSamples / 2 + 48),
                   0.01f);
        const auto sineStep = static_cast<float> (juce::MathConstants<double>::twoPi * sineHz / sampleRate) * sineAmplitude;

        for (const auto& channel : output)
            EXPECT_LT (largestStep (channel.data() + latency + blockSize, end - latency - blockSize), 1.1f * sineStep);

        // A masterBypass the host set is not put back by the plug-in on the blocks that follow.
        if (c.route == BypassRoute::masterBypass)
        {
            for (int block = bypassBlock + 1; block <= releaseBlock; ++block)
                EXPECT_EQ (masterBypassSeen[static_cast<size_t> (block)], 1.0f) << "before block " << block;
        }

        hosted->instance().releaseResources();
    }

    INSTANTIATE_TEST_SUITE_P (EachFormatAndRoute, HostedBypass,
                              testing::Values (BypassCase { PluginFormat::lv2, BypassRoute::hostBypass },
                                               BypassCase { PluginFormat::lv2, BypassRoute::masterBypass },
                                               BypassCase { PluginFormat::vst3, BypassRoute::hostBypass },
                                               BypassCase { PluginFormat::vst3, BypassRoute::masterBypass }),
                              [] (const auto& testInfo)
                              {
                                  return std::string (formatName (testInfo.param.format)) + (testInfo.param.route == BypassRoute::hostBypass ? "HostBypass" : "MasterBypass");
                              });

    // On LV2 the two bypasses are separate: the host's "enabled" port must not switch masterBypass
    // (which the faceplate, automation and saved states own), and masterBypass must not move the port.
    TEST (HostedBypassLv2, HostBypassLeavesMasterBypassAlone)
    {
        const auto hosted = HostedPlugin::load (PluginFormat::lv2, sampleRate, blockSize);
        ASSERT_NE (hosted, nullptr);
        hosted->prepare();

        auto* hostBypass = hosted->instance().getBypassParameter();
        auto* masterBypass = hosted->parameter ("masterBypass");
        ASSERT_NE (hostBypass, nullptr);
        ASSERT_NE (masterBypass, nullptr);
        const Channels silence (2, std::vector<float> (static_cast<size_t> (4 * blockSize)));

        hostBypass->setValueNotifyingHost (1.0f);
        hosted->process (silence);
        EXPECT_EQ (masterBypass->getValue(), 0.0f);

        hostBypass->setValueNotifyingHost (0.0f);
        hosted->set ("masterBypass", "On");
        hosted->process (silence);
        EXPECT_EQ (masterBypass->getValue(), 1.0f);
        EXPECT_EQ (hostBypass->getValue(), 0.0f);

        hosted->instance().releaseResources();
    }

} // namespace
} // namespace brannoval::test
