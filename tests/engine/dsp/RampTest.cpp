#include "engine/dsp/Ramp.h"

#include <gtest/gtest.h>

namespace
{
using brannoval::LinearRamp;
using brannoval::MultiplicativeRamp;

/** Samples a ramp still has to go, counted on a copy of it. */
template<typename AnyRamp>
int countdownOf (AnyRamp ramp)
{
    auto samples = 0;

    for (; ! ramp.isIdle(); ++samples)
        ramp.getNextValue();

    return samples;
}

/** The ramp's length: the samples a fresh glide to a new target takes. */
template<typename AnyRamp>
int lengthOf (AnyRamp ramp)
{
    ramp.setTarget (ramp.getTargetValue() + 1.0f);
    return countdownOf (ramp);
}

TEST (Ramp, LengthIsWholeSamplesOfTheDoubleProduct)
{
    // 0.02 s at 48 kHz is 960 samples; a float constant would give 959.
    const std::tuple<double, double, int> cases[] {
        { 0.02, 48000.0, 960 },
        { 0.02, 44100.0, 882 },
        { 0.03, 48000.0, 1440 },
        { 0.008, 96000.0, 768 },
        { 0.06, 44100.0, 2646 },
        { 0.00001, 8000.0, 0 },
    };

    for (const auto& [seconds, rate, samples] : cases)
    {
        LinearRamp ramp;
        ramp.setLength (seconds, rate);
        EXPECT_EQ (lengthOf (ramp), samples) << seconds << " s at " << rate;
    }
}

TEST (Ramp, LinearRampReachesItsTargetExactlyAfterItsLength)
{
    LinearRamp ramp;
    ramp.setLength (0.001, 48000.0); // 48 samples
    ramp.setTarget (1.0f);

    for (int i = 1; i < 48; ++i)
        EXPECT_NEAR (ramp.getNextValue(), static_cast<float> (i) / 48.0f, 1.0e-6f);

    EXPECT_EQ (ramp.getNextValue(), 1.0f);
    EXPECT_TRUE (ramp.isIdle());
    EXPECT_EQ (ramp.getNextValue(), 1.0f);
}

TEST (Ramp, MultiplicativeRampGlidesInEqualRatios)
{
    MultiplicativeRamp ramp;
    ramp.setLength (0.001, 48000.0);
    ramp.jumpTo (100.0f);
    ramp.setTarget (400.0f);

    EXPECT_NEAR (ramp.advance (24), 200.0f, 1.0e-2f); // halfway in samples is the geometric mean
    EXPECT_NEAR (ramp.getNextValue(), 200.0f * std::pow (2.0f, 1.0f / 24.0f), 1.0e-2f);
    EXPECT_EQ (ramp.advance (100), 400.0f);
}

TEST (Ramp, SameTargetDoesNotRestartButANewOneRestartsTheFullLength)
{
    LinearRamp ramp;
    ramp.setLength (0.001, 48000.0);
    ramp.setTarget (1.0f);
    ramp.advance (10);
    ramp.setTarget (1.0f);
    EXPECT_EQ (countdownOf (ramp), 38);

    ramp.setTarget (1.0f + 1.0e-8f); // within float precision of the present target
    EXPECT_EQ (countdownOf (ramp), 38);

    ramp.setTarget (0.5f);
    EXPECT_EQ (countdownOf (ramp), 48);
}

TEST (Ramp, ZeroLengthFollowsItsTargetAtOnce)
{
    LinearRamp ramp;
    ramp.setLength (0.00001, 8000.0);
    ramp.setTarget (0.7f);
    EXPECT_EQ (ramp.getCurrentValue(), 0.7f);
    EXPECT_TRUE (ramp.isIdle());
}

TEST (Ramp, FullyOffMeansIdleAtZero)
{
    LinearRamp ramp;
    ramp.setLength (0.001, 48000.0);
    EXPECT_TRUE (ramp.isFullyOff());
    ramp.setTarget (1.0f);
    EXPECT_FALSE (ramp.isFullyOff());
    ramp.setTarget (0.0f);
    EXPECT_FALSE (ramp.isFullyOff()); // still moving down
    ramp.advance (48);
    EXPECT_TRUE (ramp.isFullyOff());
}
} // namespace
