#include "engine/dsp/StereoLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brannoval::test
{
namespace
{
    // The two-lane functions stand in for the library's in the oversampled stages, so they must agree
    // with it to within a few units in the last place everywhere the stages use them.
    constexpr double epsilon = std::numeric_limits<double>::epsilon();

    struct Range
    {
        double from, to;
        int steps;
        bool logarithmic;
    };

    constexpr Range ranges[] {
        { 1.0e-300, 1.0e-8, 2000, true }, // tiny: the result is its argument
        { 1.0e-8, 0.35, 20000, true },    // inside the reduced range, where cancellation would show
        { 0.0, 1.0, 20000, false },
        { 1.0, 30.0, 20000, false }, // up to where the result rounds to 1
    };

    template<typename Function, typename Reference>
    double largestRelativeError (Function function, Reference reference)
    {
        auto largest = 0.0;

        for (const auto& range : ranges)
        {
            for (int i = 0; i <= range.steps; ++i)
            {
                const auto t = static_cast<double> (i) / range.steps;
                const auto magnitude = range.logarithmic ? range.from * std::pow (range.to / range.from, t)
                                                         : range.from + (range.to - range.from) * t;

                for (const auto x : { magnitude, -magnitude })
                {
                    const auto expected = reference (x);

                    if (expected != 0.0)
                        largest = std::max (largest, std::abs (function (x) - expected) / std::abs (expected));
                }
            }
        }

        return largest;
    }

    TEST (StereoLanes, TanhAndExpm1AgreeWithTheLibraryToAFewUnitsInTheLastPlace)
    {
        const auto tanhError = largestRelativeError ([] (double x)
                                                     { return lanes::tanh (x); },
                                                     [] (double x)
                                                     { return std::tanh (x); });
        const auto expm1Error = largestRelativeError ([] (double x)
                                                      { return lanes::expm1 (lanes::broadcast (x))[0]; },
                                                      [] (double x)
                                                      { return std::expm1 (x); });

        EXPECT_LT (tanhError, 4.0 * epsilon);
        EXPECT_LT (expm1Error, 4.0 * epsilon);
    }

    TEST (StereoLanes, TanhKeepsItsSpecialValues)
    {
        const auto infinity = std::numeric_limits<double>::infinity();

        EXPECT_EQ (lanes::tanh (infinity), 1.0);
        EXPECT_EQ (lanes::tanh (-infinity), -1.0);
        EXPECT_EQ (lanes::tanh (40.0), 1.0);
        EXPECT_TRUE (std::signbit (lanes::tanh (-0.0)));
        EXPECT_TRUE (std::isnan (lanes::tanh (std::numeric_limits<double>::quiet_NaN())));

        // Each lane on its own.
        const auto both = lanes::tanh (Lanes { 0.5, -2.0 });
        EXPECT_NEAR (both[0], std::tanh (0.5), 4.0 * epsilon);
        EXPECT_NEAR (both[1], std::tanh (-2.0), 4.0 * epsilon);
    }

} // namespace
} // namespace brannoval::test
