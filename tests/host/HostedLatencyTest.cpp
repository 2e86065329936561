/*
 * Loads the built VST3 and LV2 plug-ins through the hosting layer and checks that the latency an
 * instance reports matches 421 samples at 48000 Hz and 392 at 44100 Hz. The first suite also sends
 * an impulse through the bypassed plug-in and measures how late it comes out. The second keeps one
 * instance, releases it and prepares it again at another rate. Both go through load, prepare,
 * process and releaseResources in that order.
 */
#include "tests/host/HostedPlugin.h"

#include <gtest/gtest.h>

namespace brannoval::test
{
namespace
{

    struct LatencyCase
    {
        PluginFormat format;
        double sampleRate;
        int latencySamples;
    };

    void PrintTo (const LatencyCase& c, std::ostream* out)
    {
        *out << formatName (c.format) << " at " << c.sampleRate << " Hz";
    }

    /** Index of the first sample whose magnitude is the channel's largest. */
    int firstPeakIndex (const std::vector<float>& samples)
    {
        // The search keeps the earliest of equal magnitudes. A silent channel therefore gives
        // index 0, which checkLatency turns into -4096 and reports as a mismatch.
        const auto peak = std::max_element (samples.begin(), samples.end(),
                                            [] (float a, float b)
                                            { return std::abs (a) < std::abs (b); });
        return static_cast<int> (std::distance (samples.begin(), peak));
    }

    /** Reported latency, and where a bypassed impulse comes out: the two must agree, or a host's delay
        compensation would misplace the track. */
    void checkLatency (HostedPlugin& hosted, int expectedLatency)
    {
        hosted.set ("masterBypass", "On");

        // The bypass crossfade settles within the first 4096 samples; the impulse follows.
        const auto impulseAt = 4096;
        // The tail leaves room for an impulse that comes out later than expected, so the failure
        // shows its real delay. For 421 the length is 4096 + 842 + 1024 = 5962 samples, with the
        // peak due at index 4517.
        Channels input (2, std::vector<float> (static_cast<size_t> (impulseAt + 2 * expectedLatency + 1024)));
        input[0][impulseAt] = input[1][impulseAt] = 1.0f;

        const auto output = hosted.process (input);

        EXPECT_EQ (hosted.instance().getLatencySamples(), expectedLatency);

        for (const auto& channel : output)
        {
            EXPECT_EQ (firstPeakIndex (channel) - impulseAt, expectedLatency);
            // Exact equality is intended: the bypassed path has to be a whole-sample delay at
            // unity gain, and interpolation or a leftover of the crossfade would fail here.
            EXPECT_EQ (channel[static_cast<size_t> (impulseAt + expectedLatency)], 1.0f);
        }
    }

    class HostedLatency : public testing::TestWithParam<LatencyCase>
    {
    };

    TEST_P (HostedLatency, ReportedLatencyIsTheDelayOfTheBypassedSignal)
    {
        const auto& c = GetParam();
        const auto hosted = HostedPlugin::load (c.format, c.sampleRate);
        ASSERT_NE (hosted, nullptr);
        hosted->prepare();
        checkLatency (*hosted, c.latencySamples);
        hosted->instance().releaseResources();
    }

    INSTANTIATE_TEST_SUITE_P (EachFormatAndRate, HostedLatency,
                              testing::Values (LatencyCase { PluginFormat::vst3, 48000.0, 421 },
                                               LatencyCase { PluginFormat::vst3, 44100.0, 392 },
                                               LatencyCase { PluginFormat::lv2, 48000.0, 421 },
                                               LatencyCase { PluginFormat::lv2, 44100.0, 392 }),
                              [] (const auto& testInfo)
                              {
                                  // GoogleTest accepts only letters, digits and underscores in
                                  // these names. The cast to int keeps out the decimal point that
                                  // std::to_string writes for a double, giving "VST3At48000".
                                  return std::string (formatName (testInfo.param.format)) + "At" + std::to_string (static_cast<int> (testInfo.param.sampleRate));
                              });

    class HostedLatencyAfterRateChange : public testing::TestWithParam<PluginFormat>
    {
    };

    // A host that moves the same instance to another rate must read the new rate's latency.
    TEST_P (HostedLatencyAfterRateChange, FollowsTheNewRate)
    {
        const auto hosted = HostedPlugin::load (GetParam(), 44100.0);
        ASSERT_NE (hosted, nullptr);
        auto& instance = hosted->instance();

        hosted->prepare();
        hosted->process (Channels (2, std::vector<float> (512)));
        EXPECT_EQ (instance.getLatencySamples(), 392);
        instance.releaseResources();

        // HostedPlugin::prepare() would use the rate fixed at load, 44100, so the new rate goes
        // straight to the host's prepare function. The stereo layout set by the first prepare() is
        // not requested again.
        host::prepareInstance (instance, 48000.0, hosted->blockSize);
        hosted->process (Channels (2, std::vector<float> (512)));
        EXPECT_EQ (instance.getLatencySamples(), 421);
        instance.releaseResources();
    }

    INSTANTIATE_TEST_SUITE_P (EachFormat, HostedLatencyAfterRateChange, testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                              [] (const auto& testInfo)
                              { return std::string (formatName (testInfo.param)); });

} // namespace
} // namespace brannoval::test
