/*
 * Measures the worst error of the fast exp2, log2 and tanh against the standard library by
 * sweeping each over a table of ranges, then checks the inputs whose results allow no tolerance.
 * Each row carries its own spacing, error measure and bound, so one loop serves them all. The pair
 * overload of tanh is checked lane by lane against the scalar library.
 */
#include "engine/dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace brannoval::test
{
namespace
{
    // The compressors' detectors, gain computers and colour stages use these per sample, so they must
    // agree with the library's functions far below what a float sample can hold, over every value the
    // compressors give them.
    TEST (FastMath, AgreesWithTheLibraryOverTheRangesTheCompressorsUse)
    {
        struct Row
        {
            const char* name;
            std::function<double (double)> fast, reference;
            double from, to;
            // Only exp2 is judged by relative error: its results run from about 6e-61 to 1.6e60,
            // so no single absolute bound could fit both ends. The log2 and tanh references pass
            // through zero, where a relative error would blow up; the tanh sweeps hit x = 0 at i =
            // 100000.
            bool logarithmic, relative;
            double bound;
        };

        const Row rows[] {
            { "exp2", [] (double x)
              { return fastMath::exp2 (x); },
              [] (double x)
              { return std::exp2 (x); },
              -200.0, 200.0, false, true, 1.0e-8 },
            { "log2 of levels", [] (double x)
              { return fastMath::log2 (x); },
              [] (double x)
              { return std::log2 (x); },
              1.0e-45, 1.0e15, true, false, 1.0e-12 },
            { "log2 near 1", [] (double x)
              { return fastMath::log2 (x); },
              [] (double x)
              { return std::log2 (x); },
              0.5, 2.0, false, false, 1.0e-12 },
            { "tanh", [] (double x)
              { return fastMath::tanh (x); },
              [] (double x)
              { return std::tanh (x); },
              -30.0, 30.0, false, false, 5.0e-9 },
            { "tanh of small values", [] (double x)
              { return fastMath::tanh (x); },
              [] (double x)
              { return std::tanh (x); },
              -1.0e-3, 1.0e-3, false, false, 5.0e-9 },
        };

        constexpr int steps = 200000;

        for (const auto& row : rows)
        {
            auto largestError = 0.0;

            for (int i = 0; i <= steps; ++i)
            {
                const auto t = static_cast<double> (i) / steps;
                // A logarithmic row steps by equal ratios and needs from above 0: between 1e-45
                // and 1e15, t = 0.5 gives 1e-15. Linear steps there would be 5e9 wide and pass
                // over all the small levels.
                const auto x = row.logarithmic ? row.from * std::pow (row.to / row.from, t) : row.from + (row.to - row.from) * t;
                const auto expected = row.reference (x);
                const auto error = std::abs (row.fast (x) - expected);
                largestError = std::max (largestError, row.relative ? error / std::abs (expected) : error);
            }

            EXPECT_LT (largestError, row.bound) << row.name;
        }
    }

    TEST (FastMath, KeepsTheValuesThatMustBeExact)
    {
        // No reduction is a gain of exactly 1 and leaves the colour terms exactly as they are.
        EXPECT_EQ (fastMath::exp2 (0.0), 1.0);
        EXPECT_EQ (fastMath::exp2 (-3.0), 0.125);
        EXPECT_EQ (fastMath::tanh (0.0), 0.0);
        EXPECT_EQ (fastMath::log2 (1.0), 0.0);
        EXPECT_EQ (fastMath::log2 (0.25), -2.0);

        // Beyond the swept range: 1 - tanh (40) is about 4e-35, far below double precision, so
        // exactly 1 is the correctly rounded result.
        EXPECT_EQ (fastMath::tanh (40.0), 1.0);
        EXPECT_EQ (fastMath::tanh (-std::numeric_limits<double>::infinity()), -1.0);
        EXPECT_TRUE (std::isnan (fastMath::tanh (std::numeric_limits<double>::quiet_NaN())));

        // Each lane on its own.
        const auto both = fastMath::tanh (Lanes { 0.5, -2.0 });
        EXPECT_NEAR (both[0], std::tanh (0.5), 5.0e-9);
        EXPECT_NEAR (both[1], std::tanh (-2.0), 5.0e-9);
    }

} // namespace
} // namespace brannoval::test
