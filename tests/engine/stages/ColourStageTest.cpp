#include "engine/stages/ColourStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** The colour curve written out with the library's tanh, one channel at a time. */
struct ReferenceColour
{
    explicit ReferenceColour (double rate)
    {
        const auto k = 2.0 * rate / (juce::MathConstants<double>::twoPi * 100.0);
        c0 = 1.0 / (1.0 + k);
        d1 = (1.0 - k) / (1.0 + k);
    }

    double process (double y)
    {
        const auto rest = std::tanh (0.045);
        const auto s = (std::tanh (0.3 * (y + 0.15)) - rest) / (0.3 * (1.0 - rest * rest));
        const auto low = c0 * s + c0 * lastInput - d1 * lastOutput;
        lastInput = s;
        lastOutput = low;
        return s + std::tanh (0.4 * low) / 0.4 - low;
    }

    double c0, d1, lastInput = 0.0, lastOutput = 0.0;
};

TEST (ColourStage, BothChannelsFollowTheCurveWithTheLibraryTanhToRounding)
{
    // Left: a full-scale 50 Hz sine over a slow swell up to +-4 (deep into both saturations);
    // right: quiet highs. Two different signals, so that crossed lanes show.
    constexpr double rate = 48000.0;
    constexpr int length = 9600;
    brannoval::ColourStage stage;
    stage.prepare (rate);
    stage.clear();
    ReferenceColour left (rate), right (rate);
    auto largestError = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / rate;
        const auto swell = 1.0 + 3.0 * std::sin (juce::MathConstants<double>::pi * i / length);
        const brannoval::Lanes input { swell * std::sin (juce::MathConstants<double>::twoPi * 50.0 * t),
                                       0.001 * std::sin (juce::MathConstants<double>::twoPi * 7000.0 * t) };
        const auto output = stage.process (input);
        largestError = std::max ({ largestError, std::abs (output[0] - left.process (input[0])),
                                   std::abs (output[1] - right.process (input[1])) });
    }

    EXPECT_LT (largestError, 1.0e-12);
}

TEST (ColourStage, SmallSignalsPassWithUnityGainAndFullScaleIsCompressed)
{
    brannoval::ColourStage stage;
    stage.prepare (48000.0);
    stage.clear();

    // A tiny step settles at itself; after a clear, a full-scale step is squashed more on the positive side.
    brannoval::Lanes tiny {};

    for (int i = 0; i < 48000; ++i)
        tiny = stage.process (brannoval::Lanes { 1.0e-5, -1.0e-5 });

    EXPECT_NEAR (tiny[0], 1.0e-5, 1.0e-9);
    EXPECT_NEAR (tiny[1], -1.0e-5, 1.0e-9);

    stage.clear();
    const auto full = stage.process (brannoval::Lanes { 1.0, -1.0 });
    EXPECT_LT (full[0], 0.97);
    EXPECT_GT (full[1], -0.99);
    EXPECT_GT (-full[1], full[0]);
}
} // namespace
