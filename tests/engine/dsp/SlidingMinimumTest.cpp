#include "engine/dsp/SlidingMinimum.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace
{

TEST (SlidingMinimum, EveryPushGivesTheSmallestOfTheLastWindowOfValues)
{
    // Values on a coarse grid so that ties are common, with rising and falling runs longer than
    // the window; cleared part-way, after which only the values pushed since count.
    for (const auto windowLength : { 1, 2, 5, 73, 289 })
    {
        brannoval::SlidingMinimum window;
        window.prepare (windowLength);
        juce::Random random (windowLength);
        std::vector<float> pushed;

        for (int n = 0; n < 20000; ++n)
        {
            if (n == 12345)
            {
                window.clear();
                pushed.clear();
            }

            const auto run = (n / 400) % 3;
            const auto value = run == 0   ? static_cast<float> (random.nextInt (8)) / 8.0f
                               : run == 1 ? static_cast<float> (n % 400) / 400.0f
                                          : 1.0f - static_cast<float> (n % 400) / 400.0f;
            pushed.push_back (value);

            const auto from = pushed.size() - std::min (pushed.size(), static_cast<size_t> (windowLength));
            const auto expected = *std::min_element (pushed.begin() + static_cast<long> (from), pushed.end());
            ASSERT_EQ (window.push (value), expected) << "window " << windowLength << ", value " << n;
        }
    }
}

} // namespace
