#include "tests/engine/support/GoldenRenders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brannoval::test
{
namespace
{
    // Room for builds and processors not measured, yet far below what a change of the sound moves.
    constexpr double toleranceOverSpread = 10.0;
    // A spread is taken as at least one rounding step of a full-scale sample, or its effect on a level.
    constexpr double smallestSampleSpread = 1.0 / (1 << 23);
    constexpr double smallestLevelSpreadDb = 1.0e-4;
    constexpr int levelWindow = 480; // 10 ms at 48 kHz

    double windowLevelDb (const float* samples)
    {
        auto sum = 0.0;

        for (int i = 0; i < levelWindow; ++i)
            sum += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);

        return 10.0 * std::log10 (sum / levelWindow + 1.0e-20);
    }

    void store (const juce::File& file, const Channels& rendered)
    {
        juce::MemoryBlock data;

        for (const auto& channel : rendered)
            data.append (channel.data(), channel.size() * sizeof (float));

        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    }
} // namespace

void checkAgainstGolden (const juce::File& folder, const GoldenRender& golden, const Channels& rendered, GoldenComparison comparison)
{
    const auto file = folder.getChildFile (juce::String (golden.name) + ".f32");

    if (std::getenv ("BRANNOVAL_REGENERATE_GOLDEN") != nullptr)
    {
        store (file, rendered);
        return;
    }

    juce::MemoryBlock stored;
    ASSERT_TRUE (file.loadFileAsData (stored)) << file.getFullPathName();
    const auto numSamples = rendered.front().size();
    ASSERT_EQ (stored.getSize(), rendered.size() * numSamples * sizeof (float));

    const auto* storedSamples = static_cast<const float*> (stored.getData());
    auto largestDifference = 0.0, largestLevelDifferenceDb = 0.0;

    for (size_t c = 0; c < rendered.size(); ++c)
    {
        const auto* storedChannel = storedSamples + c * numSamples;

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto difference = static_cast<double> (rendered[c][i]) - static_cast<double> (storedChannel[i]);
            largestDifference = std::max (largestDifference, std::abs (difference));
        }

        for (size_t i = 0; i + levelWindow <= numSamples; i += levelWindow)
            largestLevelDifferenceDb = std::max (largestLevelDifferenceDb,
                                                 std::abs (windowLevelDb (rendered[c].data() + i) - windowLevelDb (storedChannel + i)));
    }

    const auto bySamples = comparison == GoldenComparison::samples;
    const auto spread = std::max (golden.buildSpread, bySamples ? smallestSampleSpread : smallestLevelSpreadDb);
    EXPECT_LE (bySamples ? largestDifference : largestLevelDifferenceDb, golden.storedOffset + toleranceOverSpread * spread)
        << (bySamples ? "largest sample difference" : "largest 10 ms level difference in dB");
}

} // namespace brannoval::test
