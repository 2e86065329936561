/*
 * Holds a new render against a stored file of raw floats and fails the running test when the
 * largest or the RMS difference passes its limit. The file is loaded and its size checked, the
 * differences are folded into a meter, and the limits come from the golden's own offset and
 * spread. In regenerating mode the render is written out instead and nothing is compared.
 */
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

        // The small term puts silence at -200 dB, so two silent windows differ by 0 rather than by
        // infinity minus infinity, which is NaN.
        return 10.0 * std::log10 (sum / levelWindow + 1.0e-20);
    }

    /** Folds differences into their largest and RMS values. */
    class DifferenceMeter
    {
    public:
        void add (double difference)
        {
            // A NaN difference leaves the largest value as it was but turns the sum into NaN, and
            // the RMS check then fails.
            largest = std::max (largest, std::abs (difference));
            sumOfSquares += difference * difference;
            ++count;
        }

        RenderDifference result() const { return { largest, count > 0 ? std::sqrt (sumOfSquares / count) : 0.0 }; }

    private:
        double largest = 0.0, sumOfSquares = 0.0;
        int count = 0;
    };

    RenderDifference difference (const Channels& rendered, const float* storedSamples, GoldenComparison comparison)
    {
        // Channels must all be as long as the first, and there must be at least one.
        const auto numSamples = rendered.front().size();
        DifferenceMeter meter;

        for (size_t c = 0; c < rendered.size(); ++c)
        {
            // Channels lie one after another in the file, not interleaved, in the order that
            // store() appends them.
            const auto* storedChannel = storedSamples + c * numSamples;

            if (comparison == GoldenComparison::samples)
            {
                for (size_t i = 0; i < numSamples; ++i)
                    meter.add (static_cast<double> (rendered[c][i]) - static_cast<double> (storedChannel[i]));
            }
            else
            {
                // Only whole windows count: of 1000 samples, those from 0 and 480 are compared and
                // the last 40 are left out.
                for (size_t i = 0; i + levelWindow <= numSamples; i += levelWindow)
                    meter.add (windowLevelDb (rendered[c].data() + i) - windowLevelDb (storedChannel + i));
            }
        }

        return meter.result();
    }

    // Writes the floats in the machine's own byte order, without a header. It returns void because
    // ASSERT_TRUE leaves the function with a plain return.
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

    // Only the variable's presence matters; a value of "0" regenerates as well.
    if (std::getenv ("BRANNOVAL_REGENERATE_GOLDEN") != nullptr)
    {
        store (file, rendered);
        return;
    }

    juce::MemoryBlock stored;
    ASSERT_TRUE (file.loadFileAsData (stored)) << file.getFullPathName();
    // Must precede the comparison, which reads as many floats as the render holds and would run
    // past the end of a shorter file.
    ASSERT_EQ (stored.getSize(), rendered.size() * rendered.front().size() * sizeof (float));

    const auto measured = difference (rendered, static_cast<const float*> (stored.getData()), comparison);
    const auto smallestSpread = comparison == GoldenComparison::samples ? smallestSampleSpread : smallestLevelSpreadDb;
    const auto unit = comparison == GoldenComparison::samples ? "" : " dB of 10 ms level";

    // With an offset and a spread of 0, the floor still allows 10 / 2^23, about 1.2e-6, for
    // samples, or 0.001 dB for levels.
    EXPECT_LE (measured.largest, golden.storedOffset.largest + toleranceOverSpread * std::max (golden.buildSpread.largest, smallestSpread))
        << "largest difference" << unit;
    EXPECT_LE (measured.rms, golden.storedOffset.rms + toleranceOverSpread * std::max (golden.buildSpread.rms, smallestSpread))
        << "RMS difference" << unit;
}

} // namespace brannoval::test
