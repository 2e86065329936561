/*
 * Checks that processing flushes subnormals itself and leaves the calling thread's mode alone.
 * Both harnesses get the same input until the last half second, so any difference there comes from
 * the subnormal samples.
 */
#include "tests/support/SubnormalCheck.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace brannoval::test
{

bool threadFlushesSubnormals()
{
    // Volatile makes the division happen at run time, under the thread's current mode. A quarter
    // of the smallest normal float is subnormal, so it is zero only when flushed.
    volatile float smallestNormal = FLT_MIN;
    return smallestNormal / 4.0f == 0.0f;
}

void expectSubnormalsFlushedAfterLoudMaterial (ProcessorHarness& fedSilence, ProcessorHarness& fedSubnormals)
{
    // The test thread keeps subnormals, so only the processing itself can flush them.
    ASSERT_FALSE (threadFlushesSubnormals());

    const auto rate = static_cast<int> (fedSilence.sampleRate);
    const Channels loud { noise (rate, 0.9f, 31), noise (rate, 0.9f, 32) };
    const std::vector<float> silence (static_cast<size_t> (rate));

    for (auto* harness : { &fedSilence, &fedSubnormals })
        harness->process (loud);

    // Long enough for every memory to decay past the smallest normal float.
    for (int second = 0; second < 8; ++second)
    {
        // Keeps this harness in step with the other, whose output is the one examined.
        fedSubnormals.process (silence);

        for (const auto& channel : fedSilence.process (silence))
            for (const auto sample : channel)
                ASSERT_TRUE (std::fpclassify (sample) == FP_ZERO || std::fpclassify (sample) == FP_NORMAL) << sample << " in second " << second + 1;
    }

    // Half the smallest normal float as peak makes every sample subnormal or zero.
    const Channels subnormals { noise (rate / 2, FLT_MIN / 2.0f, 33), noise (rate / 2, FLT_MIN / 2.0f, 34) };
    const auto fromSilence = fedSilence.process (Channels (2, std::vector<float> (subnormals.front().size())));
    const auto fromSubnormals = fedSubnormals.process (subnormals);
    // Compares exactly, with no tolerance.
    EXPECT_EQ (fromSubnormals, fromSilence);
    EXPECT_FALSE (threadFlushesSubnormals()) << "the processing left subnormals flushed on the caller's thread";
}

} // namespace brannoval::test
