#include "tests/host/HostedPlugin.h"
#include "tests/host/Lv2DirectHost.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

// LV2 asks an instance that the host deactivates and activates again to behave as a fresh one: a
// host that exports the same track twice, or stops a track and plays it from the start, hears the
// same start each time.
namespace brannoval::test
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** A stereo track: noise peaking at -6 dBFS, different on each side. */
    Channels track (int numSamples)
    {
        return { noise (numSamples, 0.5f, 1), noise (numSamples, 0.5f, 2) };
    }

    /** The level of the difference between two renders, in dB relative to the second. */
    double differenceDb (const Channels& output, const Channels& reference)
    {
        double difference = 0.0, level = 0.0;

        for (size_t channel = 0; channel < reference.size(); ++channel)
        {
            for (size_t i = 0; i < reference[channel].size(); ++i)
            {
                const auto wanted = static_cast<double> (reference[channel][i]);
                difference += std::pow (static_cast<double> (output[channel][i]) - wanted, 2.0);
                level += wanted * wanted;
            }
        }

        return 10.0 * std::log10 (std::max (difference, 1.0e-30) / level);
    }

    TEST (Lv2Activation, ReactivatedInstanceRendersAsAFreshOne)
    {
        const auto firstHalfSecond = track (static_cast<int> (sampleRate / 2));

        Lv2DirectHost used (builtPlugin (PluginFormat::lv2), sampleRate, blockSize);
        ASSERT_TRUE (used.isReady());
        used.process (track (static_cast<int> (sampleRate)));
        used.reactivate();
        const auto again = used.process (firstHalfSecond);

        Lv2DirectHost fresh (builtPlugin (PluginFormat::lv2), sampleRate, blockSize);
        ASSERT_TRUE (fresh.isReady());
        const auto reference = fresh.process (firstHalfSecond);

        ASSERT_EQ (again.size(), size_t { 2 });
        ASSERT_EQ (reference.size(), size_t { 2 });
        EXPECT_GT (peak (reference[0].data(), static_cast<int> (reference[0].size())), 0.1f) << "the plug-in passed no signal";
        EXPECT_LT (differenceDb (again, reference), -120.0) << "the reactivated instance still plays what came before";
    }
} // namespace
} // namespace brannoval::test
