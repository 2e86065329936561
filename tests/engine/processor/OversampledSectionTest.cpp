#include "tests/engine/support/CompressorModels.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"
#include "tests/support/SubnormalCheck.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brannoval::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int latencyAt48k = 421; // oversampler 61 + tape centre delay 288 + limiter look-ahead 72

    /** A processor with the base-rate sections off, so that only the oversampled section (and the fixed
        delays) shape the signal. */
    struct SectionHarness : ProcessorHarness
    {
        explicit SectionHarness (double sampleRateHz = rate) :
            ProcessorHarness (sampleRateHz, 512)
        {
            for (auto* id : { "transientOn", "filtersOn", "eqOn" })
                set (id, 0.0f);

            prepare();
        }

        std::vector<float> run (const std::vector<float>& signal)
        {
            return process (signal).front();
        }
    };

    int samples (double seconds)
    {
        return static_cast<int> (seconds * rate);
    }

    double levelDb (const std::vector<float>& signal, double frequencyHz, double fromSeconds, double seconds)
    {
        return levelAtDb (signal.data() + samples (fromSeconds), samples (seconds), frequencyHz, rate);
    }

    std::vector<float> slice (const std::vector<float>& signal, int from, int length)
    {
        return { signal.begin() + from, signal.begin() + from + length };
    }

    //==============================================================================
    // The auto makeup is half the recent average reduction, but at most half the reduction typical for
    // the threshold: table entry k for -3k dB, linearly interpolated.
    double typicalReductionDb (double thresholdDb)
    {
        constexpr double table[] { 0, 0, 0.1, 0.55, 2.05, 4, 6.2, 8.5, 10.8, 13.2, 15.55, 17.95, 20.4 };
        const auto x = std::clamp (thresholdDb / -3.0, 0.0, 12.0);
        const auto i = std::min (static_cast<int> (x), 11);
        return table[i] + (table[i + 1] - table[i]) * (x - i);
    }

    TEST (OversampledSection, AutoMakeupIsHalfTheAverageReductionCappedByTheThresholdsTypicalReduction)
    {
        struct Row
        {
            float thresholdDb, ratio, amplitude;
        };

        constexpr Row rows[] {
            { 0.0f, 4.0f, 1.0f },    // threshold 0 dB: no makeup whatever the reduction
            { -24.0f, 4.0f, 0.5f },  // capped at 10.8 / 2
            { -24.0f, 1.5f, 0.1f },  // below the cap: half the reduction
            { -12.0f, 4.0f, 0.25f }, // capped at 2.05 / 2
            { -13.5f, 4.0f, 0.5f },  // between table entries
            { -40.0f, 20.0f, 1.0f }, // the table's end: at most 10.2 dB
        };

        constexpr double toneHz = 1000.0;

        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << "threshold " << row.thresholdDb << " dB, ratio " << row.ratio << ", amplitude " << row.amplitude);
            SectionHarness harness;
            harness.set ("tapeOn", 0.0f);
            harness.set ("compressorThreshold", row.thresholdDb);
            harness.set ("compressorRatio", row.ratio);
            harness.prepare();

            const auto output = harness.run (sine (toneHz, rate, samples (7.0), row.amplitude));
            const auto reductionDb = static_cast<double> (harness.processor().compressorGainReduction.load());
            const auto gainDb = levelDb (output, toneHz, 6.5, 0.5) - 20.0 * std::log10 (row.amplitude);

            // The vari-mu's cubic colour before its gain raises the tone slightly.
            const auto amplitude = static_cast<double> (row.amplitude);
            const auto colourDb = 20.0 * std::log10 (1.0 + 0.75 * 0.0126 * amplitude * amplitude);
            const auto expectedMakeup = std::min (reductionDb, typicalReductionDb (row.thresholdDb)) / 2.0;

            EXPECT_GT (reductionDb, 1.0);
            EXPECT_NEAR (gainDb + reductionDb - colourDb, expectedMakeup, 0.05);
        }
    }

    // The average reduction holds while the compressor is off, so the auto makeup comes back at once
    // with it instead of building up again over seconds.
    TEST (OversampledSection, AutoMakeupResumesWhereItWasWhenTheCompressorComesBack)
    {
        constexpr double toneHz = 1000.0;
        SectionHarness harness;
        harness.set ("tapeOn", 0.0f);
        harness.set ("compressorThreshold", -24.0f);
        harness.prepare();

        const auto tone = sine (toneHz, rate, samples (7.0), 0.5f);
        const auto settled = harness.run (slice (tone, 0, samples (6.0)));
        const auto settledDb = levelDb (settled, toneHz, 5.8, 0.2);

        harness.set ("compressorOn", 0.0f);
        harness.run (slice (tone, samples (6.0), samples (1.0)));
        harness.set ("compressorOn", 1.0f);
        const auto resumed = harness.run (slice (tone, 0, samples (0.3)));

        EXPECT_NEAR (levelDb (resumed, toneHz, 0.1, 0.2), settledDb, 0.3);
    }

    //==============================================================================
    // The ratio knob reaches the characters as a vari-mu depth of a quarter of the ratio and as a FET
    // ratio raised by up to 12.5 % around 4:1. Seen through the reported reduction on a steady sine.
    TEST (OversampledSection, RatioKnobSetsTheVariMuDepthAndTheRaisedFetRatio)
    {
        constexpr float thresholdDb = -20.0f, amplitude = 0.5f;

        for (const auto ratio : { 2.0f, 4.0f, 10.0f })
        {
            SCOPED_TRACE (testing::Message() << "ratio " << ratio);

            SectionHarness variMu;
            variMu.set ("tapeOn", 0.0f);
            variMu.set ("compressorThreshold", thresholdDb);
            variMu.set ("compressorRatio", ratio);
            variMu.prepare();
            variMu.run (sine (1000.0, rate, samples (1.0), amplitude));
            EXPECT_NEAR (variMu.processor().compressorGainReduction.load(), variMuSteadyReduction (amplitude, thresholdDb, 0.25 * ratio), 0.1);

            SectionHarness fet;
            fet.set ("tapeOn", 0.0f);
            fet.set ("compressorMode", 1.0f);
            fet.set ("compressorThreshold", thresholdDb);
            fet.set ("compressorRatio", ratio);
            fet.set ("compressorAttack", 0.0f);
            fet.set ("compressorRelease", 6.0f);
            fet.prepare();
            fet.run (sine (1000.0, rate, samples (4.0), amplitude));

            const auto distance = (ratio - 4.0) / 1.2;
            const auto raised = ratio * (1.0 + 0.125 * std::exp (-distance * distance));
            EXPECT_NEAR (fet.processor().compressorGainReduction.load(), fetSteadyReduction (amplitude, thresholdDb, raised, false), 0.1);
        }
    }

    //==============================================================================

    TEST (OversampledSection, CompressorAtMixZeroIsBitIdenticalToTheCompressorOff)
    {
        const auto input = noise (samples (1.5), 0.7f);

        ProcessorHarness off, mixZero;
        off.set ("compressorOn", 0.0f);
        mixZero.set ("compressorMix", 0.0f);
        mixZero.set ("compressorThreshold", -40.0f);

        for (auto* harness : { &off, &mixZero })
            harness->prepare();

        EXPECT_EQ (off.process (input), mixZero.process (input));
        EXPECT_EQ (mixZero.processor().compressorGainReduction.load(), 0.0f);
    }

    TEST (OversampledSection, TapeAtMixZeroWithoutBiasIsBitIdenticalToTheTapeOff)
    {
        const auto input = noise (samples (1.5), 0.7f);

        ProcessorHarness off, mixZero;
        off.set ("tapeOn", 0.0f);
        mixZero.set ("tapeMix", 0.0f);
        mixZero.set ("wowFlutter", 100.0f);
        mixZero.set ("tapeSaturation", 100.0f);

        for (auto* harness : { &off, &mixZero })
            harness->prepare();

        EXPECT_EQ (off.process (input), mixZero.process (input));
    }

    // With every section off only the four-times oversampler and the fixed delays remain: tones come out
    // delayed by exactly the latency, within the oversampling filters' passband ripple.
    TEST (OversampledSection, WithEverySectionOffOnlyTheOversamplerAndTheDelaysRemain)
    {
        ProcessorHarness harness;
        harness.switchAllSectionsOff();
        harness.prepare();
        ASSERT_EQ (harness.processor().getLatencySamples(), latencyAt48k);

        for (const auto toneHz : { 50.0, 1000.0, 5000.0, 12000.0, 18000.0, 20000.0 })
        {
            SCOPED_TRACE (testing::Message() << toneHz << " Hz");
            harness.prepare();

            constexpr float amplitude = 0.5f;
            const auto input = sine (toneHz, rate, samples (1.0), amplitude);
            const auto output = harness.process (input).front();
            EXPECT_NEAR (levelDb (output, toneHz, 0.5, 0.5), 20.0 * std::log10 (amplitude), 0.01);

            // Sample by sample against the delayed input: at low frequencies the only difference is the
            // filters' ripple (higher up, the oversampler's fractional-delay allpass shifts the phase).
            if (toneHz <= 1000.0)
            {
                auto largestError = 0.0f;

                for (auto i = static_cast<size_t> (samples (0.5)); i < output.size(); ++i)
                    largestError = std::max (largestError, std::abs (output[i] - input[i - latencyAt48k]));

                EXPECT_LT (largestError, 0.002f * amplitude);
            }
        }
    }

    //==============================================================================
    // Any change of the section's settings while a tone plays glides: the largest step between samples
    // stays within what the tone itself has, 2 A sin(pi f / fs), A being the output's peak, with a 10 % margin.
    TEST (OversampledSection, ChangingAnySettingWhileATonePlaysGivesNoStep)
    {
        struct Row
        {
            const char* id;
            float from, to;
            double margin; // besides 10 %: the pitch deviation a setting itself brings
            float attackPosition = 1.0f;
        };

        const Row rows[] {
            { "compressorMode", 0.0f, 1.0f, 0.0 },
            { "compressorMode", 1.0f, 0.0f, 0.0 },
            { "compressorMode", 0.0f, 1.0f, 0.0, 0.0f },
            { "compressorMode", 1.0f, 0.0f, 0.0, 0.0f },
            { "compressorMode", 0.0f, 1.0f, 0.0, 8.0f },
            { "compressorMode", 1.0f, 0.0f, 0.0, 8.0f },
            { "compressorOn", 0.0f, 1.0f, 0.0 },
            { "compressorOn", 1.0f, 0.0f, 0.0 },
            { "compressorThreshold", 0.0f, -40.0f, 0.0 },
            { "compressorThreshold", -40.0f, 0.0f, 0.0 },
            { "compressorRatio", 1.5f, 20.0f, 0.0 },
            { "compressorAttack", 8.0f, 0.0f, 0.0 },
            { "compressorRelease", 0.0f, 6.0f, 0.0 },
            { "compressorMakeup", 0.0f, 12.0f, 0.0 },
            { "compressorMix", 0.0f, 100.0f, 0.0 },
            { "tapeOn", 0.0f, 1.0f, 0.0 },
            { "tapeOn", 1.0f, 0.0f, 0.0 },
            { "tapeType", 0.0f, 3.0f, 0.0 },
            { "tapeType", 3.0f, 1.0f, 0.0 },
            { "tapeSaturation", 0.0f, 100.0f, 0.0 },
            { "tapeBias", 0.0f, -100.0f, 0.0 },
            { "tapeBias", -100.0f, 100.0f, 0.0 },
            { "wowFlutter", 0.0f, 100.0f, 0.05 },
            { "tapeMix", 0.0f, 100.0f, 0.0 },
        };

        constexpr double toneHz = 100.0;
        constexpr float amplitude = 0.25f;
        const auto changeAt = 47 * 512;
        const auto input = sine (toneHz, rate, samples (1.5), amplitude);

        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << row.id << " from " << row.from << " to " << row.to << ", attack at " << row.attackPosition);
            SectionHarness harness;
            harness.set ("compressorThreshold", -20.0f);
            harness.set ("compressorAttack", row.attackPosition);
            harness.set (row.id, row.from);
            harness.prepare();

            auto output = harness.run (slice (input, 0, changeAt));
            harness.set (row.id, row.to);
            const auto rest = harness.run (slice (input, changeAt, static_cast<int> (input.size()) - changeAt));
            output.insert (output.end(), rest.begin(), rest.end());

            // The tone's own bound, from its peak; where the new setting distorts the tone (saturation,
            // bias) its waveform is steeper than a sine's, so the settled output before and after counts too.
            const auto settled = samples (0.2);
            const auto total = static_cast<int> (output.size());
            const auto peakAmplitude = peak (output.data() + settled, total - settled);
            const auto toneBound = 2.0 * peakAmplitude * std::sin (juce::MathConstants<double>::pi * toneHz * (1.0 + row.margin) / rate);
            const auto before = largestStep (output.data() + settled, changeAt - settled);
            const auto after = largestStep (output.data() + total - samples (0.3), samples (0.3));
            const auto bound = 1.1 * std::max ({ toneBound, static_cast<double> (before), static_cast<double> (after) });

            EXPECT_LT (largestStep (output.data() + changeAt - 1, total - changeAt + 1), bound);
        }
    }

    // Flipping the character while a compressed tone plays moves the level from one character's
    // settled level to the other's: the incoming character takes over the outgoing one's reduction
    // instead of starting from none (a swell) and biting again. Peak level in 5 ms windows, the latency
    // removed; no window after the flip may leave the range between the two settled levels by more than 1 dB.
    TEST (OversampledSection, FlippingTheCharacterMovesTheLevelBetweenTheSettledLevelsWithoutASwell)
    {
        struct Row
        {
            float fromMode, toMode, attackPosition;
            const char* what;
        };

        constexpr Row rows[] {
            { 0.0f, 1.0f, 0.0f, "vari-mu to FET, attack 0.1 ms" },
            { 0.0f, 1.0f, 8.0f, "vari-mu to FET, attack 100 ms" },
            { 1.0f, 0.0f, 0.0f, "FET to vari-mu, attack 0.1 ms" },
            { 1.0f, 0.0f, 8.0f, "FET to vari-mu, attack 100 ms" },
        };

        constexpr double toneHz = 1000.0;

        for (const auto sampleRate : { 48000.0, 192000.0 })
        {
            const auto samplesOf = [sampleRate] (double seconds)
            { return static_cast<int> (seconds * sampleRate); };
            const auto window = samplesOf (0.005);
            const auto flipAt = samplesOf (2.0) / 512 * 512; // after the auto makeup has settled, between blocks
            const auto tone = sine (toneHz, sampleRate, flipAt + samplesOf (2.5), 0.5f);

            for (const auto& row : rows)
            {
                SCOPED_TRACE (testing::Message() << sampleRate << " Hz, " << row.what);
                SectionHarness harness (sampleRate);
                harness.set ("compressorThreshold", -30.0f);
                harness.set ("compressorRatio", 4.0f);
                harness.set ("compressorAttack", row.attackPosition);
                harness.set ("compressorMode", row.fromMode);
                harness.prepare();

                auto output = harness.run (slice (tone, 0, flipAt));
                harness.set ("compressorMode", row.toMode);
                const auto rest = harness.run (slice (tone, flipAt, static_cast<int> (tone.size()) - flipAt));
                output.insert (output.end(), rest.begin(), rest.end());

                const auto latency = harness.processor().getLatencySamples();
                const auto peakDbFrom = [&] (int start)
                { return decibels (peak (output.data() + start, window)); };
                const auto end = static_cast<int> (output.size());
                const auto beforeDb = peakDbFrom (flipAt + latency - window);
                const auto afterDb = peakDbFrom (end - window);
                auto lowestDb = beforeDb, highestDb = beforeDb;

                for (auto start = flipAt + latency; start + window <= end; start += window)
                {
                    lowestDb = std::min (lowestDb, peakDbFrom (start));
                    highestDb = std::max (highestDb, peakDbFrom (start));
                }

                EXPECT_GT (lowestDb, std::min (beforeDb, afterDb) - 1.0) << "settled at " << beforeDb << " and " << afterDb << " dBFS";
                EXPECT_LT (highestDb, std::max (beforeDb, afterDb) + 1.0) << "settled at " << beforeDb << " and " << afterDb << " dBFS";
            }
        }
    }

    // The latency is the oversampler's (61 samples for its filters), the tape's 6 ms centre delay and the
    // limiter's 1.5 ms look-ahead, each in whole samples of the host rate: 421 at 48 kHz.
    TEST (OversampledSection, LatencyStaysTheSameWhateverTheSwitchesSay)
    {
        constexpr int oversamplerLatency = 61;

        for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        {
            const auto expectedLatency = oversamplerLatency + static_cast<int> (std::lround (0.006 * sampleRate)) + std::max (1, static_cast<int> (std::lround (0.0015 * sampleRate)));
            const auto input = noise (static_cast<int> (sampleRate), 0.05f, 3);

            for (int combination = 0; combination < 8; ++combination)
            {
                const auto compressorOn = (combination & 1) != 0;
                const auto tapeOn = (combination & 2) != 0;
                const auto fet = (combination & 4) != 0;
                SCOPED_TRACE (testing::Message() << sampleRate << " Hz, compressor " << compressorOn << ", tape " << tapeOn << ", FET " << fet);

                SectionHarness harness (sampleRate);
                harness.set ("compressorOn", compressorOn ? 1.0f : 0.0f);
                harness.set ("tapeOn", tapeOn ? 1.0f : 0.0f);
                harness.set ("compressorMode", fet ? 1.0f : 0.0f);
                harness.set ("wowFlutter", 0.0f);
                harness.prepare();
                EXPECT_EQ (harness.processor().getLatencySamples(), expectedLatency);

                // The output lines up with the input delayed by the latency: the cross-correlation peaks there.
                const auto output = harness.run (input);
                auto bestLag = 0;
                auto best = 0.0;

                for (int lag = expectedLatency - 20; lag <= expectedLatency + 20; ++lag)
                {
                    auto sum = 0.0;

                    for (auto i = static_cast<size_t> (0.2 * sampleRate); i < output.size(); ++i)
                        sum += static_cast<double> (output[i]) * static_cast<double> (input[i - static_cast<size_t> (lag)]);

                    if (sum > best)
                    {
                        best = sum;
                        bestLag = lag;
                    }
                }

                // The sections' own top-end filters add a fraction of a sample of group delay at the
                // higher rates; the reported latency and the dry path do not move.
                EXPECT_NEAR (bestLag, expectedLatency, compressorOn || tapeOn ? 1 : 0);
            }
        }

        EXPECT_EQ (latencyAt48k, oversamplerLatency + 288 + 72);
    }

    TEST (OversampledSection, TwoFreshInstancesWithWowAndFlutterRenderIdentically)
    {
        const auto input = noise (samples (4.0), 0.5f, 11);
        ProcessorHarness first, second;

        for (auto* harness : { &first, &second })
        {
            harness->set ("wowFlutter", 100.0f);
            harness->set ("tapeType", 0.0f);
            harness->set ("compressorMode", 1.0f);
            harness->prepare();
        }

        EXPECT_EQ (first.process (input), second.process (input));
    }

    // A non-finite value that gets into the compressor's and the tape's memories is caught by the frame's
    // guard; the stages are reset, and the next block is what a fresh instance would produce.
    TEST (OversampledSection, ABlownUpStageIsResetAndTheNextBlockIsClean)
    {
        for (const auto fet : { false, true })
        {
            SCOPED_TRACE (fet ? "FET" : "vari-mu");
            SectionHarness used, fresh;

            for (auto* harness : { &used, &fresh })
            {
                harness->set ("compressorMode", fet ? 1.0f : 0.0f);
                harness->set ("compressorThreshold", -20.0f);
                harness->set ("tapeBias", -50.0f);
                harness->set ("wowFlutter", 60.0f);
                harness->prepare();
            }

            used.run (sine (300.0, rate, samples (0.5), 0.5f));
            auto poisoned = sine (300.0, rate, 512, 0.5f);
            poisoned[100] = std::numeric_limits<float>::quiet_NaN();
            const auto guarded = used.run (poisoned);
            EXPECT_TRUE (std::all_of (guarded.begin(), guarded.end(), [] (float x)
                                      { return x == 0.0f; }));

            const auto after = sine (440.0, rate, samples (1.0), 0.5f);
            EXPECT_EQ (used.run (after), fresh.run (after));
        }
    }

    // Decaying filter and envelope memories must not fall into denormal numbers once the input stops.
    TEST (OversampledSection, SilenceAfterLoudMaterialLeavesNoSubnormalInAnyMemory)
    {
        ProcessorHarness fedSilence, fedSubnormals;

        for (auto* harness : { &fedSilence, &fedSubnormals })
        {
            harness->set ("compressorThreshold", -30.0f);
            harness->set ("tapeSaturation", 100.0f);
            harness->set ("tapeBias", -60.0f);
            harness->prepare();
        }

        expectSubnormalsFlushedAfterLoudMaterial (fedSilence, fedSubnormals);
    }

} // namespace
} // namespace brannoval::test
