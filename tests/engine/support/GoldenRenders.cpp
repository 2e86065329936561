#include "tests/engine/support/GoldenRenders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace brannoval::test
{
namespace
{
    constexpr double largestSampleDifference = 2.0e-3; // -54 dBFS
    constexpr double differenceBelowRenderDb = 70.0;   // the difference's energy against the render's
    constexpr double levelToleranceDb = 0.5;           // per 10 ms at 48 kHz, for the hard-driven tape
    constexpr int levelWindow = 480;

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

void checkAgainstGolden (const juce::File& folder, const juce::String& name, const Channels& rendered, GoldenComparison comparison)
{
    const auto file = folder.getChildFile (name + ".f32");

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
    auto largestDifference = 0.0, largestLevelDifferenceDb = 0.0, differenceEnergy = 0.0, renderEnergy = 0.0;

    for (size_t c = 0; c < rendered.size(); ++c)
    {
        const auto* storedChannel = storedSamples + c * numSamples;

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto difference = static_cast<double> (rendered[c][i]) - static_cast<double> (storedChannel[i]);
            largestDifference = std::max (largestDifference, std::abs (difference));
            differenceEnergy += difference * difference;
            renderEnergy += static_cast<double> (rendered[c][i]) * static_cast<double> (rendered[c][i]);
        }

        for (size_t i = 0; i + levelWindow <= numSamples; i += levelWindow)
            largestLevelDifferenceDb = std::max (largestLevelDifferenceDb,
                                                 std::abs (windowLevelDb (rendered[c].data() + i) - windowLevelDb (storedChannel + i)));
    }

    if (comparison == GoldenComparison::samples)
    {
        EXPECT_LT (largestDifference, largestSampleDifference);
        EXPECT_GT (10.0 * std::log10 (renderEnergy / std::max (differenceEnergy, 1.0e-30)), differenceBelowRenderDb);
    }
    else
    {
        EXPECT_LT (largestLevelDifferenceDb, levelToleranceDb);
    }
}

} // namespace brannoval::test
