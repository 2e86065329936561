#include "tests/engine/support/BaseRateSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brannoval::test;
namespace an = brannoval::test::analytic;

double lowCutDb (double f, double corner, double rate) { return an::butterworthHighPassDb (f, corner, rate); }
double highCutDb (double f, double corner, double rate) { return an::butterworthLowPassDb (f, corner, rate); }

// Each row: one knob setting, the frequency the filter should be designed at, the frequency
// measured, and the figure the Butterworth prototype gives there.
struct CutCase
{
    const char* knob;
    float position;
    double rate;
    double designHz;
    double measuredHz;
    double (*expectedDb) (double, double, double);
};

TEST (CutFilters, MagnitudeFollowsTheButterworthPrototypeAtTheKnobFrequency)
{
    const CutCase cases[] {
        { "lowCut", 8.0f, 48000.0, 300.0, 300.0, lowCutDb }, // -3.01 dB at the corner
        { "lowCut", 8.0f, 48000.0, 300.0, 150.0, lowCutDb },
        { "lowCut", 8.0f, 48000.0, 300.0, 1200.0, lowCutDb },
        { "lowCut", 1.0f, 48000.0, 20.0, 20.0, lowCutDb },
        { "lowCut", 1.5f, 48000.0, 20.0 * std::sqrt (1.5), 20.0 * std::sqrt (1.5), lowCutDb },
        { "lowCut", 4.0f, 44100.0, 80.0, 40.0, lowCutDb },
        { "highCut", 6.0f, 48000.0, 6000.0, 6000.0, highCutDb },
        { "highCut", 6.0f, 48000.0, 6000.0, 12000.0, highCutDb },
        { "highCut", 5.5f, 48000.0, 8000.0 * std::sqrt (0.75), 3000.0, highCutDb },
        // 20 kHz lies above 0.45 × 44.1 kHz: the design stops at 19845 Hz.
        { "highCut", 1.0f, 44100.0, 19845.0, 19845.0, highCutDb },
        { "highCut", 1.0f, 48000.0, 20000.0, 20000.0, highCutDb },
    };

    for (const auto& c : cases)
    {
        auto filtered = baseRateHarness ({ { "filtersOn", 1.0f }, { c.knob, c.position } }, c.rate);
        auto reference = baseRateHarness ({}, c.rate);
        const auto expected = c.expectedDb (c.measuredHz, c.designHz, c.rate);

        EXPECT_NEAR (relativeLevelDb (filtered, reference, c.measuredHz), expected, 0.02)
            << c.knob << " at " << c.position << ", " << c.measuredHz << " Hz, " << c.rate << " Hz";
    }

    EXPECT_NEAR (lowCutDb (300.0, 300.0, 48000.0), -3.0103, 1.0e-3);
}

TEST (CutFilters, FirstStretchOfTheKnobBlendsTheGentlestFilterWithTheInput)
{
    // Position 0.5: half the input plus half the 20 Hz high-pass, whose phase is +90° at 20 Hz.
    auto blended = baseRateHarness ({ { "filtersOn", 1.0f }, { "lowCut", 0.5f } });
    auto reference = baseRateHarness ({});
    const auto corner = std::pow (10.0, lowCutDb (20.0, 20.0, 48000.0) / 20.0);
    const auto expected = toDb (std::abs (0.5 + 0.5 * std::complex<double> (0.0, corner)));

    EXPECT_NEAR (relativeLevelDb (blended, reference, 20.0), expected, 0.02);
    EXPECT_NEAR (expected, -4.26, 0.01);
}

TEST (CutFilters, SwitchingTheSectionFadesOverTwentyMillisecondsAtTheKnobFrequency)
{
    // A 300 Hz sine under a 300 Hz low cut: full level with the section off, -3.01 dB with it on.
    constexpr double rate = 48000.0;
    auto harness = baseRateHarness ({ { "filtersOn", 1.0f }, { "lowCut", 8.0f } }, rate, 480);
    const auto input = sine (300.0, rate, 48000, 0.25f);
    const auto latency = harness.processor().getLatencySamples();

    auto settled = harness.process (input);
    harness.set ("filtersOn", 0.0f);
    auto switched = harness.process (input);

    // Block of 480 samples = 10 ms = 3 whole cycles; the fade starts with the second call.
    const auto levelAround = [&] (const std::vector<float>& samples, int start)
    {
        return amplitudeAt (samples, start + latency, 160, 300.0, rate);
    };

    const auto on = levelAround (settled[0], 24000);
    EXPECT_NEAR (toDb (on / 0.25), -3.0103, 0.02);
    // Half-way through the fade (10 ms) the output is the mean of the dry sine and the filtered one,
    // which at the corner is 3.01 dB down and 90° ahead.
    const auto halfWay = std::abs (0.5 + 0.5 * std::complex<double> (0.0, std::sqrt (0.5)));
    EXPECT_NEAR (levelAround (switched[0], 400) / 0.25, halfWay, 0.01);
    EXPECT_NEAR (levelAround (switched[0], 2000) / 0.25, 1.0, 1.0e-3);
}

TEST (CutFilters, SwitchedBackOnAfterTheFadeStartsFromAClearedState)
{
    // Loud low end drives the filter, the section fades out, silence follows; switching the section
    // on again must not release anything stored before the fade.
    constexpr double rate = 48000.0;
    auto harness = baseRateHarness ({ { "filtersOn", 1.0f }, { "lowCut", 8.0f } }, rate, 64);
    harness.process (sine (40.0, rate, 4800, 0.9f));
    harness.set ("filtersOn", 0.0f);
    harness.process (std::vector<float> (9600, 0.0f));
    harness.set ("filtersOn", 1.0f);
    const auto restarted = harness.process (std::vector<float> (9600, 0.0f));

    EXPECT_EQ (peak (restarted[0].data(), 9600), 0.0f);
}

} // namespace
