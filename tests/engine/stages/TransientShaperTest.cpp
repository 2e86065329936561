#include "engine/stages/TransientShaper.h"
#include "tests/engine/support/BaseRateSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brannoval::test;

constexpr double rate = 48000.0;
const auto slowAttack = std::exp (-1.0 / (0.02 * rate));
const auto release = std::exp (-1.0 / (0.04 * rate));
const auto longRelease = std::exp (-1.0 / (0.4 * rate));

// How far one envelope stands above another in dB, never below 0 (the 1e-4 keeps silence finite).
double excessDb (double upper, double lower)
{
    return std::max (0.0, 20.0 * std::log10 ((upper + 1.0e-4) / (lower + 1.0e-4)));
}

// A level that steps from `before` to `after` at `stepAt`, on both channels.
std::vector<float> stepSignal (int numSamples, int stepAt, float before, float after)
{
    std::vector<float> samples (static_cast<size_t> (numSamples), before);
    std::fill (samples.begin() + stepAt, samples.end(), after);
    return samples;
}

// The shaper's gain in dB at each output sample: output over the same chain with the shaper
// neutral. The shaper sits first (Pre), so its gain reaches the output after the full latency.
std::vector<double> measuredGainDb (const Settings& shaping, const std::vector<float>& input)
{
    auto shaped = baseRateHarness ({ { "transientOn", 1.0f }, { "transientPosition", 0.0f } });
    settle (shaped, shaping);
    auto neutral = baseRateHarness ({ { "transientOn", 1.0f }, { "transientPosition", 0.0f } });
    const auto a = shaped.process (input)[0];
    const auto b = neutral.process (input)[0];
    const auto latency = static_cast<size_t> (shaped.processor().getLatencySamples());

    std::vector<double> gainDb (input.size() - latency);

    for (size_t n = 0; n < gainDb.size(); ++n)
        gainDb[n] = toDb (std::abs (static_cast<double> (a[n + latency]) / static_cast<double> (b[n + latency])));

    return gainDb;
}

TEST (TransientShaper, OnsetGainFollowsTheInstantOverTheTwentyMillisecondEnvelope)
{
    // A step from silence to 0.5 (the oversampler passes it unchanged once its ringing, some 60
    // samples either side of the edge, is over). After the step the instant envelope is 0.5 and
    // the slow one 0.5 (1 - S^(n+1)): punch p gives clamp(0.7 p · 20 log10(fast / slow), -24, 12).
    constexpr int stepAt = 4800;
    const auto input = stepSignal (4800 * 4, stepAt, 0.0f, 0.5f);

    for (const auto punch : { 100.0f, 50.0f, -100.0f })
    {
        const auto gainDb = measuredGainDb ({ { "punch", punch } }, input);
        const auto p = static_cast<double> (punch) / 100.0;

        for (int n = 70; n < 9000; n += (n < 400 ? 1 : 37))
        {
            const auto slow = 0.5 * (1.0 - std::pow (slowAttack, n + 1));
            const auto expected = std::clamp (0.7 * p * excessDb (0.5, slow), -24.0, 12.0);
            const auto nearKink = std::abs (expected) > 11.5 && std::abs (expected) < 12.5;
            ASSERT_NEAR (gainDb[static_cast<size_t> (stepAt + n)], expected, nearKink ? 0.3 : 0.05) << "punch " << punch << ", sample " << n;
        }
    }
}

TEST (TransientShaper, TailGainFollowsTheLongOverTheFastEnvelope)
{
    // A step down from 0.5 to 0.05 after a second of steady level: the fast (and slow) envelopes
    // release with 40 ms, the long one with 400 ms, so sustain s gives 0.6 s · 20 log10(long / fast).
    constexpr int stepAt = 48000;
    const auto input = stepSignal (48000 * 2, stepAt, 0.5f, 0.05f);

    for (const auto sustain : { 100.0f, 30.0f, -100.0f })
    {
        const auto gainDb = measuredGainDb ({ { "sustain", sustain } }, input);
        const auto s = static_cast<double> (sustain) / 100.0;

        for (int n = 200; n < 40000; n += 53)
        {
            const auto fast = 0.05 + 0.45 * std::pow (release, n + 1);
            const auto slowest = 0.05 + 0.45 * std::pow (longRelease, n + 1);
            const auto expected = std::clamp (0.6 * s * excessDb (slowest, fast), -24.0, 12.0);
            ASSERT_NEAR (gainDb[static_cast<size_t> (stepAt + n)], expected, 0.05) << "sustain " << sustain << ", sample " << n;
        }
    }
}

TEST (TransientShaper, ClampsToTwelveDbOfBoostAndTwentyFourOfCutRightAtAnOnset)
{
    brannoval::TransientShaper shaper;
    shaper.prepare (rate);
    shaper.clear();
    shaper.follow (0.5f);

    EXPECT_EQ (shaper.gainDb (1.0f, 0.0f), 12.0f);
    EXPECT_EQ (shaper.gainDb (-1.0f, 0.0f), -24.0f);
    EXPECT_EQ (shaper.gainDb (0.0f, 1.0f), 0.0f);
    EXPECT_EQ (shaper.gainDb (0.0f, 0.0f), 0.0f);
}

TEST (TransientShaper, BothChannelsGetTheGainOfTheLoudestOne)
{
    // The left channel jumps from silence to 0.5, the right holds a steady 0.1: the right channel
    // must get exactly the left channel's boost.
    constexpr int stepAt = 4800;
    auto shaped = baseRateHarness ({ { "transientOn", 1.0f }, { "transientPosition", 0.0f }, { "punch", 100.0f } });
    auto neutral = baseRateHarness ({ { "transientOn", 1.0f }, { "transientPosition", 0.0f } });
    const Channels input { stepSignal (19200, stepAt, 0.0f, 0.5f), std::vector<float> (19200, 0.1f) };

    const auto a = shaped.process (input);
    const auto b = neutral.process (input);
    const auto latency = shaped.processor().getLatencySamples();

    for (int n = stepAt + 70; n < 19200 - latency; ++n)
    {
        const auto i = static_cast<size_t> (n + latency);
        const auto left = a[0][i] / b[0][i];
        const auto right = a[1][i] / b[1][i];
        ASSERT_NEAR (right, left, 1.0e-3f * left) << n;
    }

    // The slow envelope rises from 0.1 toward 0.5: 100 samples after the step it stands at
    // 0.1 + 0.4 (1 - S^101).
    const auto slow = 0.1 + 0.4 * (1.0 - std::pow (slowAttack, 101));
    const auto expected = std::pow (10.0, std::min (12.0, 0.7 * excessDb (0.5, slow)) / 20.0);
    EXPECT_NEAR (toDb (a[1][static_cast<size_t> (stepAt + 100 + latency)] / 0.1f), toDb (expected), 0.05);
}

TEST (TransientShaper, SwitchedOnAgainItStartsFromClearedEnvelopes)
{
    // A steady level leaves the envelopes equal, so punch does nothing; after the section has been
    // fully off, switching it on clears them, and the same steady level reads as a fresh onset.
    auto harness = baseRateHarness ({ { "transientOn", 1.0f }, { "transientPosition", 0.0f }, { "punch", 100.0f } }, rate, 480);
    const std::vector<float> steady (4800, 0.25f);
    const auto latency = static_cast<size_t> (harness.processor().getLatencySamples());

    harness.process (std::vector<float> (48000, 0.25f));
    const auto settled = harness.process (steady)[0];
    EXPECT_NEAR (settled[latency + 100], 0.25f, 1.0e-4f);

    harness.set ("transientOn", 0.0f);
    harness.process (steady);
    harness.set ("transientOn", 1.0f);
    const auto restarted = harness.process (steady)[0];

    // k samples into the 20 ms switch: the slow envelope is 0.25 (1 - S^(k+1)) and the section
    // factor (k + 1) / 960.
    for (const auto k : { 100, 479, 2000 })
    {
        const auto slow = 0.25 * (1.0 - std::pow (slowAttack, k + 1));
        const auto expected = std::min (12.0, 0.7 * excessDb (0.25, slow)) * std::min (1.0, (k + 1) / 960.0);
        EXPECT_NEAR (toDb (restarted[latency + static_cast<size_t> (k)] / 0.25), expected, 0.05) << k;
    }
}

} // namespace
