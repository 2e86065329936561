/*
 * Runs the project's oversampler side by side with JUCE's on the same noise and sine, in chunks of
 * varying length, and compares the two after the way up and again after the way down. Both work in
 * place on their own copy of the input, and a tanh is applied between the two directions. Each
 * chunk has to go up, through the tanh and down before the next one starts, since the filters on
 * both ways carry state across chunks.
 */
#include "engine/stages/Oversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brannoval::test
{
namespace
{
    struct ChunkCase
    {
        const char* name;
        int numChannels;
        // No entry may exceed 32, the block length both oversamplers are prepared for.
        std::vector<int> chunkLengths; // repeated until the signal ends
    };

    class OversamplerAgainstJuce : public testing::TestWithParam<ChunkCase>
    {
    };

    TEST_P (OversamplerAgainstJuce, UpAndDownSamplesAsJuceDoesWithTheSameLatency)
    {
        const auto& testCase = GetParam();
        const auto numChannels = testCase.numChannels;
        constexpr int length = 6000;

        // Noise over a loud low sine, different per channel.
        std::vector<std::vector<float>> input (2, std::vector<float> (length));
        juce::Random random (11);

        // Both channels are filled even in the mono case, which then processes just the first.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                input[static_cast<size_t> (c)][static_cast<size_t> (i)] =
                    0.6f * std::sin (0.01f * static_cast<float> (i * (c + 1))) + 0.35f * (2.0f * random.nextFloat() - 1.0f);

        // JUCE's own 4x oversampler built as the chain's was before: two half-band equiripple stages at
        // maximum quality with a whole-number latency.
        juce::dsp::Oversampling<float> reference (static_cast<size_t> (numChannels), 2,
                                                  juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
        reference.initProcessing (32);
        Oversampler oversampler;
        oversampler.prepare (32);
        ASSERT_EQ (oversampler.getLatencyInSamples(), reference.getLatencyInSamples());
        EXPECT_EQ (oversampler.getLatencyInSamples(), 61.0f);

        auto expected = input, actual = input;
        auto largestUpError = 0.0f, largestDownError = 0.0f;
        size_t chunkIndex = 0;
        bool wasReset = false;

        // Halfway both are reset: the second half must again start from silence.
        for (int start = 0; start < length; ++chunkIndex)
        {
            // The reset comes at the first chunk edge at or after sample 3000, for example 3008
            // with chunks of 32, and at the same edge for both, or their states would drift apart.
            if (! wasReset && start >= length / 2)
            {
                reference.reset();
                oversampler.reset();
                wasReset = true;
            }

            // Walks through the list in a circle and cuts the last chunk to what is left of the
            // signal, so the lengths need not add up to 6000.
            const auto n = std::min (testCase.chunkLengths[chunkIndex % testCase.chunkLengths.size()], length - start);
            float* expectedChunk[2] { expected[0].data() + start, expected[1].data() + start };
            float* actualChunk[2] { actual[0].data() + start, actual[1].data() + start };

            juce::dsp::AudioBlock<float> block (expectedChunk, static_cast<size_t> (numChannels), static_cast<size_t> (n));
            auto expectedUp = reference.processSamplesUp (block);
            // The returned channels hold 4 * n samples. They are changed in place below, and
            // processDown then reads them without being handed a pointer.
            auto* const* actualUp = oversampler.processUp (actualChunk, numChannels, n);

            // A saturation between, as the section's stages do, so that the way down sees new content.
            for (int c = 0; c < numChannels; ++c)
            {
                for (int i = 0; i < 4 * n; ++i)
                {
                    auto& e = expectedUp.getChannelPointer (static_cast<size_t> (c))[i];
                    auto& a = actualUp[c][i];
                    // Has to be taken before the tanh overwrites both values, as this error
                    // concerns the way up alone.
                    largestUpError = std::max (largestUpError, std::abs (a - e));
                    e = std::tanh (2.0f * e);
                    a = std::tanh (2.0f * a);
                }
            }

            // The block refers to the samples of expected, so the result replaces this chunk's
            // input there, just as processDown does in actual.
            reference.processSamplesDown (block);
            oversampler.processDown (actualChunk, numChannels, n);

            for (int c = 0; c < numChannels; ++c)
                for (int i = start; i < start + n; ++i)
                    largestDownError = std::max (largestDownError, std::abs (actual[static_cast<size_t> (c)][static_cast<size_t> (i)] - expected[static_cast<size_t> (c)][static_cast<size_t> (i)]));

            start += n;
        }

        EXPECT_LT (largestUpError, 1.0e-6f);
        EXPECT_LT (largestDownError, 1.0e-6f);

        // The comparison means something only if the signal came through.
        auto outputEnergy = 0.0;

        for (int i = length - 500; i < length; ++i)
            outputEnergy += static_cast<double> (actual[0][static_cast<size_t> (i)] * actual[0][static_cast<size_t> (i)]);

        // Over 500 samples an energy of 10 means an RMS of about 0.14. Two silent outputs would
        // agree perfectly and are ruled out here.
        EXPECT_GT (outputEnergy, 10.0);
    }

    INSTANTIATE_TEST_SUITE_P (Chunks, OversamplerAgainstJuce,
                              testing::Values (ChunkCase { "StereoFullChunks", 2, { 32 } },
                                               ChunkCase { "StereoMixedChunks", 2, { 32, 7, 1, 32, 19, 4 } },
                                               ChunkCase { "MonoMixedChunks", 1, { 5, 32, 32, 2 } }),
                              [] (const auto& testInfo)
                              { return std::string (testInfo.param.name); });
} // namespace
} // namespace brannoval::test
