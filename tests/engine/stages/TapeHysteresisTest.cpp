/*
 * Feeds a magnetic field, sample by sample, to the two-lane hysteresis and to a plain long double
 * version of the same model, and requires the magnetisations to stay within 1e-6 of each other.
 * Both sides remember the last field and magnetisation, so an error at one sample feeds into the
 * next ones. The field shapes are chosen to reach the model's different branches: several steps
 * per sample, full swings and values around zero.
 */
#include "engine/stages/TapeHysteresis.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace brannoval::test
{
namespace
{
    /** The magnetic model written out in long double with the library's functions, one channel. */
    class ReferenceHysteresis
    {
    public:
        explicit ReferenceHysteresis (long double reversibility) :
            c (reversibility) {}

        // Takes the next field value and returns the new magnetisation. Each call advances the
        // state, so it must be called exactly once per sample.
        double process (double fieldIn)
        {
            const auto field = static_cast<long double> (fieldIn);
            const auto change = field - lastField;
            // An unchanged field counts as rising.
            direction = change >= 0 ? 1.0L : -1.0L;
            // One step per 0.6 of field change, between one and four. A change of 1.5 gives 2.5,
            // rounded up to 3 steps of 0.5, and a change of 5 is held at 4 steps of 1.25.
            const auto steps = std::clamp (std::ceil (std::abs (change) / 0.6L), 1.0L, 4.0L);
            const auto h = change / steps;

            for (int i = 0; i < static_cast<int> (steps); ++i)
            {
                // Midpoint rule: the slope at the start of the step leads to an estimate halfway
                // through, and the slope found there carries the whole step.
                const auto k1 = slope (lastField + i * h, m);
                const auto k2 = slope (lastField + (i + 0.5L) * h, m + 0.5L * h * k1);
                m += h * k2;
            }

            // A result that is not finite restarts the magnetisation from 0, as it would otherwise
            // stay in every later sample.
            m = std::isfinite (m) ? std::clamp (m, -15.9L, 15.9L) : 0.0L;
            lastField = field;
            return static_cast<double> (m);
        }

    private:
        long double slope (long double field, long double mx) const
        {
            const auto x = field + 0.0016L * mx;
            long double langevin = x / 3, langevinSlope = 1.0L / 3;

            // Near 0 both coth(x) and 1 / x grow without bound and their difference loses its
            // digits, and at 0 itself they divide by zero. There the limits x / 3 and 1 / 3 stand
            // in.
            if (std::abs (x) >= 0.0001L)
            {
                const auto coth = 1 / std::tanh (x);
                langevin = coth - 1 / x;
                langevinSlope = 1 / (x * x) - coth * coth + 1;
            }

            const auto distance = 15.9L * langevin - mx;
            auto denominator = direction * 1.23L * (1 - c) - 0.0016L * distance;

            // Keeps the divisor at least 1e-6 away from 0 without changing its sign.
            if (std::abs (denominator) < 0.000001L)
                denominator = denominator >= 0 ? 0.000001L : -0.000001L;

            // The irreversible part acts only while the curve lies ahead of the magnetisation in
            // the direction the field moves. Just after a turn it is 0, and this is what opens the
            // loop.
            const auto irreversible = direction * distance > 0 ? (1 - c) * distance / denominator : 0.0L;
            return (c * 15.9L * langevinSlope + irreversible) / (1 - c * 0.0016L * 15.9L * langevinSlope);
        }

        long double c, m = 0, lastField = 0, direction = 1;
    };

    struct FieldCase
    {
        const char* name;
        double reversibility;
        std::function<double (int, juce::Random&)> field; // sample index to field, within +-12
    };

    class TapeHysteresisAgainstReference : public testing::TestWithParam<FieldCase>
    {
    };

    TEST_P (TapeHysteresisAgainstReference, MagnetisationFollowsTheModelInBothChannels)
    {
        const auto& testCase = GetParam();
        TapeHysteresis hysteresis;
        hysteresis.clear();
        ReferenceHysteresis left (testCase.reversibility), right (testCase.reversibility);
        juce::Random random (5);
        auto largestError = 0.0, largestMagnetisation = 0.0;

        for (int i = 0; i < 20000; ++i)
        {
            // The right channel sees the field turned over and a little smaller.
            const auto field = testCase.field (i, random);
            auto m = Lanes { field, -0.8 * field };
            hysteresis.process (&m, 1, &testCase.reversibility);
            // The right reference gets the same -0.8 * field as the second lane, so lanes that
            // were swapped or mixed would show up as an error.
            largestError = std::max ({ largestError, std::abs (m[0] - left.process (field)), std::abs (m[1] - right.process (-0.8 * field)) });
            largestMagnetisation = std::max (largestMagnetisation, std::abs (m[0]));
        }

        EXPECT_LT (largestError, 1.0e-6);
        EXPECT_GT (largestMagnetisation, 0.001); // the comparison saw the model move
    }

    INSTANTIATE_TEST_SUITE_P (
        Fields, TapeHysteresisAgainstReference,
        testing::Values (
            // Jumps of up to 3 between samples: one to four midpoint steps.
            FieldCase { "LargeJumps", 0.62, [] (int, juce::Random& random)
                        { return 12.0 * (2.0 * random.nextDouble() - 1.0) * random.nextDouble(); } },
            // Two fast sines: several steps in most samples.
            FieldCase { "FastSines", 0.62, [] (int i, juce::Random&)
                        { return 6.0 * std::sin (0.5 * i) + 4.0 * std::sin (1.3 * i); } },
            // Full swings, one step per sample, through 0 every cycle.
            FieldCase { "SlowFullSwings", 0.95, [] (int i, juce::Random&)
                        { return 12.0 * std::sin (0.003 * i); } },
            // Around 0, where the model takes its near-zero forms.
            FieldCase { "SmallAroundZero", 0.6, [] (int i, juce::Random& random)
                        { return 0.02 * std::sin (0.01 * i) + 0.00005 * random.nextDouble(); } }),
        [] (const auto& testInfo)
        { return std::string (testInfo.param.name); });
} // namespace
} // namespace brannoval::test
