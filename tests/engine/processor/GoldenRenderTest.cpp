#include "tests/engine/support/GoldenRenders.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <functional>

// Short stored renders of the oversampled section, so that speed work can be shown to keep the
// output. Set BRANNOVAL_REGENERATE_GOLDEN=1 to write them anew (only on purpose: after a change that
// is meant to change the sound).
//
// The magnetic model is ill-conditioned: a change in the last bit of one intermediate value (the order
// of two operations, a rounding of the wow delay) grows, because the step count and the irreversible
// branch switch on thresholds and the model remembers where it went. Driven hard, the output moves by
// up to -30 dB of its level; at moderate drive by far less. Moderate renders are therefore compared
// sample by sample, hard-driven ones by their short-time levels. The builds agree closely (clang, the
// sanitized builds and the engine's baseline build bit for bit, GCC's FMA build within 4e-6); the
// stored renders were written by GCC's FMA build of this state of the code, so none has an offset.

namespace brannoval::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int preRollBlocks = 28;
    constexpr int storedBlocks = 10;

    struct GoldenCase
    {
        GoldenRender golden;
        int numChannels;
        GoldenComparison comparison;
        std::function<void (ProcessorHarness&)> settings;
        std::function<void (ProcessorHarness&, int block)> moves;
    };

    void noMoves (ProcessorHarness&, int) {}

    // Each render's offset from the stored copy and the spread of the builds, as { largest, RMS }
    // difference of the samples, or of the 10 ms levels in dB for the hard-driven tape.
    const GoldenCase goldenCases[] {
        { { "defaults", { 0.0, 0.0 }, { 6.0e-8, 6.4e-10 } }, 2, GoldenComparison::samples, [] (ProcessorHarness&) {}, noMoves },
        { { "fet", { 0.0, 0.0 }, { 4.0e-6, 7.1e-7 } }, 2, GoldenComparison::samples, [] (ProcessorHarness& h)
          {
              h.set ("compressorMode", 1.0f);
              h.set ("compressorThreshold", -24.0f);
              h.set ("compressorRatio", 8.0f);
              h.set ("compressorAttack", 0.0f);
              h.set ("compressorRelease", 2.0f);
              h.set ("compressorMakeup", 3.0f);
          },
          noMoves },
        { { "variMuLongRelease", { 0.0, 0.0 }, { 0.0, 0.0 } }, 2, GoldenComparison::samples, [] (ProcessorHarness& h)
          {
              h.set ("compressorThreshold", -30.0f);
              h.set ("compressorRelease", 6.0f);
              h.set ("tapeOn", 0.0f);
          },
          noMoves },
        { { "cassetteUnderBiased", { 0.0, 0.0 }, { 3.0e-8, 6.2e-10 } }, 2, GoldenComparison::samples, [] (ProcessorHarness& h)
          {
              h.set ("compressorOn", 0.0f);
              h.set ("tapeType", 0.0f);
              h.set ("tapeSaturation", 15.0f);
              h.set ("tapeBias", -60.0f);
              h.set ("wowFlutter", 100.0f);
          },
          noMoves },
        { { "thirtyIpsOverBiasedMixed", { 0.0, 0.0 }, { 1.2e-7, 1.2e-8 } }, 2, GoldenComparison::samples, [] (ProcessorHarness& h)
          {
              h.set ("tapeType", 3.0f);
              h.set ("tapeSaturation", 25.0f);
              h.set ("tapeBias", 50.0f);
              h.set ("tapeMix", 70.0f);
              h.set ("compressorMix", 50.0f);
              h.set ("compressorThreshold", -18.0f);
          },
          noMoves },
        { { "moving", { 0.0, 0.0 }, { 2.9e-6, 6.0e-7 } }, 2, GoldenComparison::samples, [] (ProcessorHarness& h)
          { h.set ("compressorThreshold", -20.0f); },
          [] (ProcessorHarness& h, int block)
          {
              h.set ("tapeType", 3.0f * static_cast<float> (block % 19) / 18.0f);
              h.set ("compressorRatio", block % 7 < 3 ? 2.0f : 12.0f);
              h.set ("compressorMode", block % 11 < 5 ? 0.0f : 1.0f);
              h.set ("tapeSaturation", static_cast<float> ((block * 13) % 20));
              h.set ("tapeBias", block % 5 < 2 ? -40.0f : 30.0f);
              h.set ("wowFlutter", static_cast<float> ((block * 7) % 100));
          } },
        { { "mono", { 0.0, 0.0 }, { 1.2e-6, 2.1e-7 } }, 1, GoldenComparison::samples, [] (ProcessorHarness& h)
          {
              h.set ("compressorMode", 1.0f);
              h.set ("compressorThreshold", -20.0f);
              h.set ("tapeType", 1.0f);
              h.set ("tapeBias", -30.0f);
              h.set ("wowFlutter", 60.0f);
          },
          noMoves },
        { { "hardDrivenTape", { 0.0, 0.0 }, { 1.9e-8, 4.6e-9 } }, 2, GoldenComparison::levels, [] (ProcessorHarness& h)
          {
              h.set ("compressorOn", 0.0f);
              h.set ("tapeType", 0.0f);
              h.set ("tapeSaturation", 100.0f);
              h.set ("tapeBias", -100.0f);
              h.set ("wowFlutter", 100.0f);
          },
          noMoves },
    };

    Channels inputFor (int numChannels, int numSamples)
    {
        // Different material per channel, so that each channel's path is seen on its own.
        auto left = noise (numSamples, 0.6f, 21);
        auto right = sine (187.0, rate, numSamples, 0.5f);
        const auto hiss = noise (numSamples, 0.05f, 22);

        for (size_t i = 0; i < right.size(); ++i)
            right[i] += hiss[i];

        return numChannels == 1 ? Channels { left } : Channels { left, right };
    }

    Channels render (const GoldenCase& goldenCase)
    {
        ProcessorHarness harness (rate, blockSize, goldenCase.numChannels, goldenCase.numChannels);

        for (auto* id : { "transientOn", "filtersOn", "eqOn" })
            harness.set (id, 0.0f);

        goldenCase.settings (harness);
        harness.prepare();

        const auto numBlocks = preRollBlocks + storedBlocks;
        const auto input = inputFor (goldenCase.numChannels, numBlocks * blockSize);
        Channels stored (static_cast<size_t> (goldenCase.numChannels));

        for (int block = 0; block < numBlocks; ++block)
        {
            goldenCase.moves (harness, block);
            Channels part;

            for (const auto& channel : input)
                part.emplace_back (channel.begin() + block * blockSize, channel.begin() + (block + 1) * blockSize);

            const auto output = harness.process (part);

            if (block >= preRollBlocks)
                for (size_t c = 0; c < stored.size(); ++c)
                    stored[c].insert (stored[c].end(), output[c].begin(), output[c].end());
        }

        return stored;
    }

    TEST (OversampledSectionGolden, RendersMatchTheStoredOnes)
    {
        for (const auto& goldenCase : goldenCases)
        {
            SCOPED_TRACE (goldenCase.golden.name);
            checkAgainstGolden (juce::File (BRANNOVAL_GOLDEN_DIR), goldenCase.golden, render (goldenCase), goldenCase.comparison);
        }
    }

} // namespace
} // namespace brannoval::test
