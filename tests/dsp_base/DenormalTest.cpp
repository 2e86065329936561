/*
 * Checks that the base-rate stages do not slow down or put out subnormal numbers when loud input
 * gives way to silence. One harness is timed on noise, fed silence until its memories have
 * decayed, and timed again on silence. The order matters, because the stages' memories must carry
 * over from the noise into the silent runs.
 */
#include "tests/dsp_base/BaseRateSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace
{
using namespace brannoval::test;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Every base-rate stage working, with the slowest-decaying memories it has: 20 Hz high-pass,
// 60 Hz bell, dynamic detectors, the shaper's 400 ms envelope, the width filters.
const Settings everyBaseRateStage {
    { "filtersOn", 1.0f }, { "lowCut", 1.0f }, { "highCut", 2.0f },
    { "eqOn", 1.0f }, { "lowGain", 9.0f }, { "lowFreq", 2.0f }, { "lowMidGain", -6.0f }, { "highMidGain", 6.0f }, { "highShelfGain", -4.0f }, { "highShape", 0.07f },
    { "lowDynamic", 1.0f }, { "lowDynamicThreshold", -30.0f }, { "highMidDynamic", 1.0f }, { "highMidDynamicThreshold", -30.0f },
    { "transientOn", 1.0f }, { "punch", 60.0f }, { "sustain", 60.0f }, { "width", 150.0f }, { "limit", -3.0f },
};

// Plays the source three times through the same processor, without a reset, and returns the time
// of the quickest pass. The output of all three passes is appended to `keep`, which must already
// hold two channels.
double secondsToProcess (ProcessorHarness& harness, const juce::AudioBuffer<float>& source, Channels& keep)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    auto fastest = 1.0e9;

    // The quickest of several passes, so that another process taking the core does not count.
    for (int pass = 0; pass < 3; ++pass)
    {
        const auto start = std::chrono::steady_clock::now();

        // Only whole blocks are processed: 48000 samples give 93 blocks of 512, and the last 384
        // samples are left out.
        for (int offset = 0; offset + blockSize <= source.getNumSamples(); offset += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, source, c, offset, blockSize);

            harness.processor().processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                keep[static_cast<size_t> (c)].insert (keep[static_cast<size_t> (c)].end(), block.getReadPointer (c), block.getReadPointer (c) + blockSize);
        }

        fastest = std::min (fastest, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }

    return fastest;
}

TEST (BaseRateStages, SilenceAfterLoudMaterialCostsNoMoreThanTheMaterial)
{
    auto harness = baseRateHarness (everyBaseRateStage, rate, blockSize);
    const auto numSamples = static_cast<int> (rate);

    juce::AudioBuffer<float> loud (2, numSamples), silence (2, numSamples);
    silence.clear();
    const auto left = noise (numSamples, 0.9f, 31), right = noise (numSamples, 0.9f, 32);
    loud.copyFrom (0, 0, left.data(), numSamples);
    loud.copyFrom (1, 0, right.data(), numSamples);

    Channels loudOutput (2), silentOutput (2);
    const auto loudSeconds = secondsToProcess (harness, loud, loudOutput);

    // Long enough for every memory to decay past the smallest normal float.
    for (int second = 0; second < 8; ++second)
    {
        Channels discard (2);
        // Each call plays about a second three times, so the eight rounds add up to nearly 24
        // seconds of silence.
        secondsToProcess (harness, silence, discard);
    }

    const auto silentSeconds = secondsToProcess (harness, silence, silentOutput);

    // The factor of two leaves room for timing noise while still catching the many times higher
    // cost that subnormal arithmetic can have.
    EXPECT_LT (silentSeconds, 2.0 * loudSeconds) << "loud " << loudSeconds << " s, silence " << silentSeconds << " s";

    // Besides subnormal samples this also refuses infinities and NaN, since only zero and normal
    // values pass.
    for (const auto& channel : silentOutput)
        for (const auto sample : channel)
            ASSERT_TRUE (std::fpclassify (sample) == FP_ZERO || std::fpclassify (sample) == FP_NORMAL) << sample;
}

} // namespace
