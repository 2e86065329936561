#include "engine/stages/FetCompressor.h"
#include "engine/stages/VariMuCompressor.h"
#include "tests/engine/support/CompressorModels.h"
#include "tests/engine/support/StageRunner.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace brannoval::test
{
namespace
{
    constexpr double fs = oversampledRate;
    constexpr double toneHz = 1000.0;

    struct Times
    {
        double attackSeconds, releaseSeconds;
    };

    template<typename Compressor>
    std::vector<float> compress (Compressor& compressor, std::vector<float>& signal, Times times, float thresholdDb,
                                 int chunkSize = 128, float mix = 1.0f)
    {
        return runInChunks (signal, chunkSize, [&] (float* const* channels, int numSamples)
                            { return compressor.process (channels, 1, numSamples, times.attackSeconds, times.releaseSeconds,
                                                         thresholdDb, thresholdDb, 1.0f, 1.0f, mix, mix); });
    }

    // The envelope the reported reduction stands for (the gain computer inverted).
    double variMuEnvelopeFor (double depth, double reductionDb)
    {
        const auto q = 40.0 * std::atanh (reductionDb / 40.0) / depth;
        return (-1.0 + std::sqrt (1.0 + 6.0 * q)) / 3.0;
    }

    // First time (seconds, linearly interpolated between chunk ends) at which a series crosses a level.
    double crossingTime (const std::vector<double>& series, double level, double secondsPerPoint, bool rising)
    {
        for (size_t i = 1; i < series.size(); ++i)
        {
            const auto crossed = rising ? series[i] >= level : series[i] <= level;

            if (crossed)
            {
                const auto fraction = (level - series[i - 1]) / (series[i] - series[i - 1]);
                return (static_cast<double> (i) + fraction) * secondsPerPoint;
            }
        }

        return -1.0;
    }

    //==============================================================================
    // Static reduction of a steady sine, against the design's gain law solved for the loop's fixed point.
    // Both characters are feedback designs: their detector hears the output's peak.

    struct StaticCase
    {
        float amplitude, thresholdDb, ratio;
    };

    constexpr StaticCase staticCases[] {
        { 0.5f, -10.0f, 1.5f },
        { 0.5f, -10.0f, 4.0f },
        { 0.5f, -20.0f, 2.0f },
        { 0.5f, -20.0f, 4.0f },
        { 0.5f, -20.0f, 10.0f },
        { 0.5f, -30.0f, 4.0f },
        { 0.5f, -30.0f, 20.0f },
        { 0.1f, -30.0f, 4.0f },
    };

    // The vari-mu's fast envelope holds the largest level over threshold (the 20 ms hold outlasts a
    // cycle), so M = over(peak output level) with the output peak = input peak with its cubic colour,
    // less the reduction that M itself produces.
    TEST (VariMuCompressor, StaticReductionOfASineFollowsTheGainLawAtTheOutputPeak)
    {
        for (const auto& row : staticCases)
        {
            SCOPED_TRACE (testing::Message() << "threshold " << row.thresholdDb << " dB, ratio " << row.ratio << ", amplitude " << row.amplitude);
            const auto depth = 0.25 * row.ratio;
            const auto amplitude = static_cast<double> (row.amplitude);
            const auto expectedDb = variMuSteadyReduction (amplitude, row.thresholdDb, depth);

            VariMuCompressor compressor;
            compressor.prepare (fs);
            compressor.setDepth (depth, depth);
            auto signal = sine (toneHz, fs, static_cast<int> (fs), row.amplitude);
            const auto reductions = compress (compressor, signal, { 0.001, 0.3 }, row.thresholdDb);

            EXPECT_NEAR (reductions.back(), expectedDb, 0.05);

            // The output tone is the input less the reduction, with the cubic colour's small gain.
            const auto tail = static_cast<int> (fs / 4);
            const auto gainDb = levelAtDb (signal.data() + signal.size() - static_cast<size_t> (tail), tail, toneHz, fs) - decibels (amplitude);
            EXPECT_NEAR (gainDb, -expectedDb + decibels (1.0 + 0.75 * 0.0126 * amplitude * amplitude), 0.05);
        }
    }

    // The detector finds the output's peak wherever the tone lies in the band, a high tone with few
    // samples per cycle as well as a low one: the static curve holds for each.
    TEST (VariMuCompressor, StaticReductionHoldsAcrossTheAudioBand)
    {
        constexpr float amplitude = 0.5f, thresholdDb = -20.0f;
        constexpr double depth = 1.0;
        const auto expectedDb = variMuSteadyReduction (amplitude, thresholdDb, depth);

        for (const auto hz : { 1000.0, 4000.0, 9000.0, 12000.0 })
        {
            SCOPED_TRACE (testing::Message() << hz << " Hz");
            VariMuCompressor compressor;
            compressor.prepare (fs);
            compressor.setDepth (depth, depth);
            auto signal = sine (hz, fs, static_cast<int> (fs / 2), amplitude);
            const auto reductions = compress (compressor, signal, { 0.001, 0.3 }, thresholdDb);

            EXPECT_NEAR (reductions.back(), expectedDb, 0.1);
        }
    }

    // Whatever envelope the vari-mu held before (through its hold, or fallen after a release), a level
    // over the threshold in use starts the attack at once: 5 ms into the new passage (attack 0.1 ms) the
    // reduction has reached at least the new passage's steady reduction.
    TEST (VariMuCompressor, AttackStartsAtOnceWhateverEnvelopeWasHeldBefore)
    {
        struct Passage
        {
            float amplitude, thresholdDb;
            double seconds;
        };

        struct Row
        {
            Passage before, between, after;
            const char* what;
        };

        constexpr Row rows[] {
            { { 0.5f, -10.0f, 0.1 }, { 0.0f, -10.0f, 0.0 }, { 0.25f, -30.0f, 0.005 }, "threshold lowered while the envelope holds" },
            { { 0.5f, -20.0f, 0.1 }, { 0.0f, -20.0f, 1.0 }, { 0.1f, -20.0f, 0.005 }, "a quieter passage after the release" },
        };

        constexpr double depth = 1.0;

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.what);
            VariMuCompressor compressor;
            compressor.prepare (fs);
            compressor.setDepth (depth, depth);
            std::vector<float> reductions;

            for (const auto& passage : { row.before, row.between, row.after })
            {
                auto signal = sine (toneHz, fs, static_cast<int> (passage.seconds * fs), passage.amplitude);
                reductions = compress (compressor, signal, { 0.0001, 0.3 }, passage.thresholdDb, 32);
            }

            EXPECT_GT (reductions.back(), variMuSteadyReduction (row.after.amplitude, row.after.thresholdDb, depth) - 0.1);
        }
    }

    TEST (FetCompressor, StaticReductionFollowsTheScaledThresholdKneeAndProgramShare)
    {
        for (const auto isSquare : { false, true })
        {
            for (const auto& row : staticCases)
            {
                SCOPED_TRACE (testing::Message() << (isSquare ? "square" : "sine") << ", threshold " << row.thresholdDb
                                                 << " dB, ratio " << row.ratio << ", amplitude " << row.amplitude);
                FetCompressor compressor;
                compressor.prepare (fs);
                compressor.setRatio (row.ratio, row.ratio);
                auto signal = isSquare ? square (toneHz, fs, static_cast<int> (4 * fs), row.amplitude)
                                       : sine (toneHz, fs, static_cast<int> (4 * fs), row.amplitude);
                const auto reductions = compress (compressor, signal, { 0.0001, 1.0 }, row.thresholdDb);

                EXPECT_NEAR (reductions.back(), fetSteadyReduction (row.amplitude, row.thresholdDb, row.ratio, isSquare), 0.1);
            }
        }
    }

    TEST (Compressors, ReductionStaysWithinItsBoundOnVeryHotInput)
    {
        auto hot = sine (toneHz, fs, static_cast<int> (2 * fs), 8.0f);
        auto hotCopy = hot;

        FetCompressor fet;
        fet.prepare (fs);
        fet.setRatio (20.0f, 20.0f);
        const auto fetReductions = compress (fet, hot, { 0.0001, 0.05 }, -40.0f);
        EXPECT_LE (*std::max_element (fetReductions.begin(), fetReductions.end()), 30.0f);
        EXPECT_GT (fetReductions.back(), 25.0f);

        VariMuCompressor variMu;
        variMu.prepare (fs);
        variMu.setDepth (5.0, 5.0);
        const auto variMuReductions = compress (variMu, hotCopy, { 0.0001, 0.05 }, -40.0f);
        EXPECT_LE (*std::max_element (variMuReductions.begin(), variMuReductions.end()), 40.0f);
        EXPECT_GT (variMuReductions.back(), 35.0f);

        for (const auto* output : { &hot, &hotCopy })
            for (auto sample : *output)
                ASSERT_TRUE (std::isfinite (sample));
    }

    //==============================================================================
    // Time constants from steps in level.

    // With its input silent the FET's target is 0 and the envelope F falls as dF/dt = -F / (R (1 + 0.04 F)),
    // so the time from F0 to F1 is R (ln(F0 / F1) + 0.04 (F0 - F1)).
    TEST (FetCompressor, ReleaseSlowsWithTheReductionAsItsDesignLawSays)
    {
        for (const auto releaseSeconds : { 0.05, 0.3, 1.0 })
        {
            SCOPED_TRACE (testing::Message() << "release " << releaseSeconds << " s");
            FetCompressor compressor;
            compressor.prepare (fs);
            compressor.setRatio (4.0f, 4.0f);
            const auto loudSamples = static_cast<int> (fs);
            auto signal = joined (sine (toneHz, fs, loudSamples, 0.5f), std::vector<float> (static_cast<size_t> (5 * fs)));
            const auto reductions = compress (compressor, signal, { 0.0001, releaseSeconds }, -30.0f);

            const auto firstSilentChunk = static_cast<size_t> (loudSamples / 128);
            std::vector<double> envelope (reductions.begin() + static_cast<long> (firstSilentChunk), reductions.end());
            ASSERT_GT (envelope.front(), 18.0);

            constexpr double from = 15.0, to = 3.0;
            const auto measured = crossingTime (envelope, to, 128.0 / fs, false) - crossingTime (envelope, from, 128.0 / fs, false);
            const auto expected = releaseSeconds * (std::log (from / to) + 0.04 * (from - to));
            EXPECT_NEAR (measured, expected, 0.01 * expected);
        }
    }

    // On a steady level far above the threshold the FET loop obeys dE/dt = (s (r - 1)(D - E) - E) / Ta,
    // with D the level over the effective threshold and s = 0.5 while the program memory is still empty:
    // a first-order rise to s (r - 1) D / (1 + s (r - 1)) with time constant Ta / (1 + s (r - 1)).
    TEST (FetCompressor, AttackTimeConstantIsTheSettingSpedUpByTheFeedbackLoop)
    {
        constexpr float ratio = 2.0f, thresholdDb = -30.0f, amplitude = 0.5f;
        const auto loop = 0.5 * (ratio - 1.0);
        const auto over = decibels (amplitude - 0.01 * amplitude * amplitude * amplitude) - 1.15 * thresholdDb;
        const auto settled = loop * over / (1.0 + loop);

        for (const auto attackSeconds : { 0.001, 0.003, 0.01 })
        {
            SCOPED_TRACE (testing::Message() << "attack " << attackSeconds * 1000.0 << " ms");
            FetCompressor compressor;
            compressor.prepare (fs);
            compressor.setRatio (ratio, ratio);
            auto signal = square (toneHz, fs, static_cast<int> (0.05 * fs), amplitude);
            constexpr int chunk = 4;
            const auto reductions = compress (compressor, signal, { attackSeconds, 1.0 }, thresholdDb, chunk);

            const std::vector<double> envelope (reductions.begin(), reductions.end());
            const auto riseTime = crossingTime (envelope, (1.0 - std::exp (-1.0)) * settled, chunk / fs, true);
            const auto expected = attackSeconds / (1.0 + loop);
            EXPECT_NEAR (riseTime, expected, 0.05 * expected);
        }
    }

    // Without feedback (a depth so small that the reduction stays near 0.01 dB) the vari-mu's fast envelope rises as dM/dt = <max(over - M, 0)> / Ta:
    // it moves toward the level over threshold only while that level is above it, averaged over the
    // sine's cycle.
    TEST (VariMuCompressor, AttackFollowsTheLevelOverThresholdWithTheSetTimeConstant)
    {
        constexpr double depth = 0.00001, thresholdDb = -50.0;
        constexpr float amplitude = 0.1f;
        const auto peakDb = decibels (amplitude);

        const auto drive = [&] (double envelope)
        {
            constexpr int steps = 2000;
            auto sum = 0.0;

            for (int i = 0; i < steps; ++i)
                sum += std::max (variMuOver (peakDb + decibels (std::sin ((i + 0.5) / steps * juce::MathConstants<double>::pi)), thresholdDb) - envelope, 0.0);

            return sum / steps;
        };

        const auto peakOver = variMuOver (peakDb, thresholdDb);

        for (const auto attackSeconds : { 0.003, 0.01, 0.03 })
        {
            SCOPED_TRACE (testing::Message() << "attack " << attackSeconds * 1000.0 << " ms");

            // The envelope's rise, integrated with small steps of the averaged law.
            std::vector<double> model { 0.0 };
            const auto step = attackSeconds / 1000.0;

            while (model.back() < 0.85 * peakOver)
                model.push_back (model.back() + step * drive (model.back()) / attackSeconds);

            VariMuCompressor compressor;
            compressor.prepare (fs);
            compressor.setDepth (depth, depth);
            auto signal = sine (toneHz, fs, static_cast<int> (10.0 * attackSeconds * fs), amplitude);
            constexpr int chunk = 16;
            const auto reductions = compress (compressor, signal, { attackSeconds, 0.3 }, static_cast<float> (thresholdDb), chunk);

            std::vector<double> envelope;

            for (auto reduction : reductions)
                envelope.push_back (variMuEnvelopeFor (depth, reduction));

            for (const auto share : { 0.5, 0.8 })
            {
                const auto expected = crossingTime (model, share * peakOver, step, true);
                EXPECT_NEAR (crossingTime (envelope, share * peakOver, chunk / fs, true), expected, 0.03 * expected) << share;
            }
        }
    }

    // After the input stops, the vari-mu holds its envelope for 20 ms, then (releases up to 0.5 s) lets
    // it fall exponentially with a time constant of a third of the release.
    TEST (VariMuCompressor, ReleaseHoldsTwentyMillisecondsThenFallsWithAThirdOfTheSetting)
    {
        for (const auto releaseSeconds : { 0.05, 0.2, 0.5 })
        {
            SCOPED_TRACE (testing::Message() << "release " << releaseSeconds << " s");
            VariMuCompressor compressor;
            compressor.prepare (fs);
            compressor.setDepth (1.0, 1.0);
            const auto loudSamples = static_cast<int> (fs);
            auto signal = joined (sine (toneHz, fs, loudSamples, 0.5f), std::vector<float> (static_cast<size_t> (3.0 * releaseSeconds * fs)));
            constexpr int chunk = 32;
            const auto reductions = compress (compressor, signal, { 0.001, releaseSeconds }, -20.0f, chunk);

            std::vector<double> envelope;

            for (auto i = static_cast<size_t> (loudSamples / chunk); i < reductions.size(); ++i)
                envelope.push_back (variMuEnvelopeFor (1.0, reductions[i]));

            const auto held = envelope.front();
            const auto holdEnd = crossingTime (envelope, held * 0.999, chunk / fs, false);
            EXPECT_NEAR (holdEnd, 0.02, 0.001);

            const auto fallSeconds = crossingTime (envelope, 0.2 * held, chunk / fs, false) - crossingTime (envelope, 0.8 * held, chunk / fs, false);
            const auto expected = releaseSeconds / 3.0 * std::log (4.0);
            EXPECT_NEAR (fallSeconds, expected, 0.01 * expected);
        }
    }

    // Releases above 0.5 s add a slow companion S that the envelope M is pulled toward:
    // dM/dt = -a (M - S) - b M, dS/dt = a / 4 (M - S), with b = 3 / release and a = share / (0.15 release).
    // After a long burst S has caught up with M, so the fall after the hold is the 2x2 system's solution
    // from M = S = M0.
    TEST (VariMuCompressor, LongReleasesFallInTwoStagesAsTheCoupledEnvelopesPredict)
    {
        for (const auto releaseSeconds : { 0.75, 1.0 })
        {
            SCOPED_TRACE (testing::Message() << "release " << releaseSeconds << " s");
            const auto share = std::clamp ((releaseSeconds - 0.5) * 2.0, 0.0, 1.0);
            const auto a = share / (0.15 * releaseSeconds), b = 3.0 / releaseSeconds, c = 0.25 * a;

            // Eigen-solution of [M, S]' = [[-(a + b), a], [c, -c]] [M, S].
            const auto trace = -(a + b) - c, determinant = (a + b) * c - a * c;
            const auto root = std::sqrt (trace * trace / 4.0 - determinant);
            const double rates[2] { trace / 2.0 + root, trace / 2.0 - root };
            const auto model = [&] (double t, double m0)
            {
                // M(t) = k0 e^(r0 t) + k1 e^(r1 t), with M(0) = m0 and M'(0) = -b m0 (M = S at the start).
                const auto k0 = (-b * m0 - rates[1] * m0) / (rates[0] - rates[1]);
                return k0 * std::exp (rates[0] * t) + (m0 - k0) * std::exp (rates[1] * t);
            };

            VariMuCompressor compressor;
            compressor.prepare (fs);
            compressor.setDepth (1.0, 1.0);
            const auto loudSamples = static_cast<int> (8.0 * fs);
            auto signal = joined (sine (toneHz, fs, loudSamples, 0.5f), std::vector<float> (static_cast<size_t> (3.0 * fs)));
            constexpr int chunk = 32;
            const auto reductions = compress (compressor, signal, { 0.001, releaseSeconds }, -20.0f, chunk);

            std::vector<double> envelope;

            for (auto i = static_cast<size_t> (loudSamples / chunk); i < reductions.size(); ++i)
                envelope.push_back (variMuEnvelopeFor (1.0, reductions[i]));

            const auto held = envelope.front();

            for (const auto afterHold : { 0.05, 0.2, 0.5, 1.0, 2.0 })
            {
                const auto index = static_cast<size_t> (std::lround ((0.02 + afterHold) * fs / chunk));
                EXPECT_NEAR (envelope[index], model (afterHold, held), 0.02 * model (afterHold, held)) << afterHold << " s after the hold";
            }
        }
    }

    //==============================================================================

    template<typename Compressor>
    void expectMixZeroIsTransparent (Compressor& compressor)
    {
        const auto input = sine (toneHz, fs, static_cast<int> (0.5 * fs), 2.0f);
        auto output = input;
        const auto reductions = compress (compressor, output, { 0.0001, 0.05 }, -40.0f, 128, 0.0f);

        EXPECT_EQ (output, input);
        EXPECT_EQ (*std::max_element (reductions.begin(), reductions.end()), 0.0f);
    }

    TEST (Compressors, MixZeroPassesTheInputBitForBitWhileTheDetectorRuns)
    {
        FetCompressor fet;
        fet.prepare (fs);
        fet.setRatio (20.0f, 20.0f);
        expectMixZeroIsTransparent (fet);

        VariMuCompressor variMu;
        variMu.prepare (fs);
        variMu.setDepth (5.0, 5.0);
        expectMixZeroIsTransparent (variMu);
    }

    // After a blow-up (a non-finite sample) and a clear, a compressor produces exactly what a fresh one does.
    template<typename Compressor>
    void expectClearReturnsToFreshState (Compressor& used, Compressor& fresh)
    {
        auto loud = sine (toneHz, fs, static_cast<int> (0.3 * fs), 1.0f);
        loud[1000] = std::numeric_limits<float>::quiet_NaN();
        compress (used, loud, { 0.001, 0.3 }, -30.0f);
        used.clear();

        auto afterClear = sine (220.0, fs, static_cast<int> (0.3 * fs), 0.7f);
        auto reference = afterClear;
        const auto reductions = compress (used, afterClear, { 0.001, 0.3 }, -30.0f);
        const auto freshReductions = compress (fresh, reference, { 0.001, 0.3 }, -30.0f);

        EXPECT_EQ (afterClear, reference);
        EXPECT_EQ (reductions, freshReductions);
    }

    TEST (Compressors, ClearAfterANonFiniteSampleLeavesNoTrace)
    {
        FetCompressor fet, freshFet;

        for (auto* compressor : { &fet, &freshFet })
        {
            compressor->prepare (fs);
            compressor->setRatio (4.0f, 4.0f);
        }

        expectClearReturnsToFreshState (fet, freshFet);

        VariMuCompressor variMu, freshVariMu;

        for (auto* compressor : { &variMu, &freshVariMu })
        {
            compressor->prepare (fs);
            compressor->setDepth (1.0, 1.0);
        }

        expectClearReturnsToFreshState (variMu, freshVariMu);
    }

} // namespace
} // namespace brannoval::test
