/*
 * Runs the limiter in two ways: alone, fed in short blocks through runLimiter, and inside the
 * whole processor through baseRateHarness. The tests on the bare stage compare its output with
 * closed formulas, sample for sample where the result must be exact. The harness tests look at
 * what leaves the processor: the peak against the ceiling, the step between neighbouring samples
 * when "limit" moves, the latency and the published gain reduction. The limiter keeps its state
 * between blocks, so prepare has to come first and the blocks have to follow in signal order.
 */
#include "engine/stages/Limiter.h"
#include "tests/engine/support/BaseRateSupport.h"
#include "tests/engine/support/SineSteps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brannoval::test;

constexpr double rate = 48000.0;

struct LimiterRun
{
    // The processed signal at the length of the input. Because of the look-ahead delay it starts
    // late, and the last samples of the input never appear in it.
    std::vector<float> output;
    // The highest value any block returned, as a positive number of dB; it stays 0 if the limiter
    // never reduced.
    float largestReductionDb = 0.0f;
};

// Takes the signal by value because the limiter works in place on that copy, which then becomes
// the output. The limiter comes by reference, so its delay line and gain carry over from block to
// block.
LimiterRun runLimiter (brannoval::Limiter& limiter, std::vector<float> signal, float ceiling, bool active)
{
    LimiterRun run;

    for (size_t offset = 0; offset < signal.size(); offset += 32)
    {
        float* channels[] { signal.data() + offset };
        // The last block may be shorter: 100 samples are cut into 32, 32, 32 and 4.
        const auto n = static_cast<int> (std::min<size_t> (32, signal.size() - offset));
        run.largestReductionDb = std::max (run.largestReductionDb, limiter.process (channels, 1, n, ceiling, active));
    }

    run.output = std::move (signal);
    return run;
}

TEST (Limiter, LookaheadIsOnePointFiveMillisecondsAndAtLeastOneSample)
{
    // 44100 Hz gives 66.15 samples, rounded to 66. At 300 Hz the product is only 0.45 and at 100
    // Hz 0.15, so there the minimum of one sample decides.
    const std::pair<double, int> cases[] { { 48000.0, 72 }, { 44100.0, 66 }, { 96000.0, 144 }, { 300.0, 1 }, { 100.0, 1 } };

    for (const auto& [sampleRate, samples] : cases)
        EXPECT_EQ (brannoval::Limiter::lookaheadFor (sampleRate), samples) << sampleRate;
}

TEST (Limiter, APeakIsMetByALinearGainRampEndingExactlyWhenItLeavesTheDelay)
{
    // A single 1.0 on a steady 0.1 with the ceiling at -6 dB (c = 0.501): the averaged gain falls
    // in A + 1 equal steps, 1 - (k + 1)(1 - c) / (A + 1), reaches c as the peak leaves the delay,
    // then recovers as the mean of A + 1 envelope values 1 - (1 - c) r^j with r = e^(-1 / 60 ms).
    brannoval::Limiter limiter;
    limiter.prepare (rate);
    constexpr int lookahead = 72;
    // Far enough in that the delay line has long been full of 0.1, so the output just before the
    // ramp is the steady level.
    constexpr size_t peakAt = 1000;
    const auto ceiling = std::pow (10.0f, -6.0f / 20.0f);

    std::vector<float> input (24000, 0.1f);
    input[peakAt] = 1.0f;
    const auto run = runLimiter (limiter, input, ceiling, true);
    const auto c = static_cast<double> (ceiling);

    // Each step lowers the gain by 0.4988 / 73 = 0.00683. Output 1000 still carries a 0.1 from
    // input 928 and has gain 0.9932; output 1071 has 0.5080, and the peak follows at 1072 with c
    // itself.
    for (size_t k = 0; k < lookahead; ++k)
        ASSERT_NEAR (run.output[peakAt + k] / 0.1, 1.0 - static_cast<double> (k + 1) * (1.0 - c) / (lookahead + 1), 1.0e-5) << k;

    EXPECT_EQ (run.output[peakAt - 1], 0.1f);
    // Compared exactly: 1.0 times the gain must give the ceiling to the last bit, as a result one
    // rounding step higher would already pass it.
    EXPECT_EQ (run.output[peakAt + lookahead], ceiling);
    EXPECT_NEAR (run.largestReductionDb, -20.0 * std::log10 (c), 1.0e-3);

    const auto release = std::exp (-1.0 / (0.06 * rate));
    // The gain before averaging, j samples after the peak has left. For j of 0 or less it is still
    // held at c.
    const auto envelope = [&] (int j)
    { return j <= 0 ? c : 1.0 - (1.0 - c) * std::pow (release, j); };

    // At j = 1 only one of the 73 averaged values has begun to recover, at 40 a little over half
    // of them, and from 200 on all have. 2880 samples are one release time constant at 48 kHz.
    for (const auto j : { 1, 40, 200, 2880, 8000 })
    {
        auto mean = 0.0;

        for (int i = 0; i <= lookahead; ++i)
            mean += envelope (j - i) / (lookahead + 1);

        ASSERT_NEAR (run.output[peakAt + lookahead + static_cast<size_t> (j)] / 0.1, mean, 1.0e-4) << j;
    }
}

TEST (Limiter, OffItOnlyDelaysByTheLookahead)
{
    brannoval::Limiter limiter;
    limiter.prepare (rate);
    const auto input = noise (4800, 4.0f);
    const auto run = runLimiter (limiter, input, 0.5f, false);

    EXPECT_EQ (run.largestReductionDb, 0.0f);

    // The first 72 outputs have no input sample to compare with. From there on equality is exact,
    // so even a gain that differs from 1 by one rounding step fails.
    for (size_t i = 72; i < input.size(); ++i)
        ASSERT_EQ (run.output[i], input[i - 72]);
}

TEST (Limiter, TheStageNeverOutputsASampleBeyondTheCeiling)
{
    // Bursts of noise at random levels, up to 24 dB over the ceiling: not even a rounding step may
    // pass it.
    juce::Random random (11);

    for (const auto limitDb : { -0.1f, -1.0f, -6.0f, -12.0f })
    {
        brannoval::Limiter limiter;
        limiter.prepare (rate);
        std::vector<float> signal (96000);

        // The signal is cut into stretches of 480 samples, 10 ms each. Stretches 0, 3, 6 and so on
        // are loud, with a new random scale of up to 16 for every sample, and the others stay
        // within 0.3. The gain thus has to fall and recover again and again.
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = (2.0f * random.nextFloat() - 1.0f) * ((i / 480) % 3 == 0 ? 16.0f * random.nextFloat() : 0.3f);

        const auto ceiling = std::pow (10.0f, limitDb / 20.0f);
        const auto run = runLimiter (limiter, signal, ceiling, true);

        EXPECT_LE (peak (run.output.data(), static_cast<int> (run.output.size())), ceiling) << limitDb;
    }
}

TEST (Limiter, NoSampleEverPassesTheCeiling)
{
    // Whatever reaches it, with every base-rate stage adding what it can: +12 dB input, EQ boosts,
    // full punch, full width.
    const Settings loudChain { { "inputGain", 12.0f }, { "eqOn", 1.0f }, { "highMidGain", 12.0f }, { "lowGain", 12.0f }, { "transientOn", 1.0f }, { "punch", 100.0f }, { "width", 150.0f } };

    std::vector<float> clicks (24000, 0.0f);

    // Since 997 is odd, the clicks land at shifting places within blocks of a power-of-two length.
    // i / 997 counts them, so sample 100 gets +1, 1097 gets -1, and so on.
    for (size_t i = 100; i < clicks.size(); i += 997)
        clicks[i] = (i / 997) % 2 == 0 ? 1.0f : -1.0f;

    std::vector<float> square (24000);

    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 240) % 2 == 0 ? 0.9f : -0.9f;

    const std::pair<const char*, std::vector<float>> signals[] {
        { "noise", noise (24000, 1.0f) },
        { "clicks", clicks },
        { "square", square },
        { "sine", sine (60.0, rate, 24000, 1.0f) },
    };

    for (const auto limitDb : { -0.1f, -3.0f, -12.0f })
    {
        for (const auto& [name, signal] : signals)
        {
            auto settings = loudChain;
            settings.push_back ({ "limit", limitDb });
            auto harness = baseRateHarness (settings);
            // The second channel carries noise of its own. The two channels therefore differ, and
            // the width setting has a side signal to widen.
            const auto output = harness.process (Channels { signal, noise (24000, 0.8f, 9) });
            // Built from the value read back from the harness, so the bound follows what the
            // parameter holds and not the figure that was asked for.
            const auto ceiling = std::pow (10.0f, harness.get ("limit") / 20.0f);

            for (const auto& channel : output)
                EXPECT_LE (peak (channel.data(), static_cast<int> (channel.size())), ceiling * (1.0f + 1.0e-6f)) << name << " at " << limitDb << " dB";

            // Without any reduction the check above could pass merely because the signal was too
            // quiet, so the limiter must also report that it was at work.
            EXPECT_GT (harness.processor().limiterGainReduction.load(), 0.0f) << name << " at " << limitDb << " dB";
        }
    }
}

TEST (Limiter, MovingTheLimitNeitherStepsNorClipsNorPassesTheCeilingThatAppliedToASample)
{
    // A 1 kHz sine whose peaks fall on samples; "limit" moves at a block edge. The samples already
    // in the look-ahead then leave under the ceiling they entered with, the later ones under the
    // new one (none while the limiter is off). Clipping shows as runs of samples on the ceiling,
    // where a limited sine has at most one per half cycle.
    struct Case
    {
        double sampleRate;
        float fromDb, toDb, amplitude;
    };

    const Case cases[] {
        { 48000.0, -6.0f, 0.0f, 1.0f }, // switched off while reducing
        { 192000.0, -6.0f, 0.0f, 1.0f },
        { 48000.0, 0.0f, -12.0f, 0.708f }, // switched on far below the signal
        { 192000.0, 0.0f, -12.0f, 0.708f },
        { 48000.0, -3.0f, -12.0f, 1.0f }, // lowered while reducing
        { 192000.0, -3.0f, -12.0f, 1.0f },
    };

    constexpr double frequency = 1000.0;
    constexpr int blockSize = 256;

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.fromDb) + " to " + juce::String (c.toDb) + " dB at " + juce::String (c.sampleRate);
        const auto period = static_cast<size_t> (c.sampleRate / frequency);
        // Rounded down to a whole block so that the change falls on a block edge: at 48 kHz 12000
        // becomes 46 * 256 = 11776.
        const auto switchAt = static_cast<size_t> (c.sampleRate / 4.0) / blockSize * blockSize;
        const auto lookahead = static_cast<size_t> (brannoval::Limiter::lookaheadFor (c.sampleRate));
        const auto input = sine (frequency, c.sampleRate, static_cast<int> (switchAt + period * 300), c.amplitude);

        auto harness = baseRateHarness ({ { "limit", c.fromDb } }, c.sampleRate, blockSize);
        // A result of 0 stands for "no ceiling". Limits of -0.05 dB and above count as off, and
        // the comparisons below test for a ceiling above 0 before they use it.
        const auto ceilingNow = [&harness]
        { return harness.get ("limit") < -0.05f ? std::pow (10.0f, harness.get ("limit") / 20.0f) : 0.0f; };
        const auto before = ceilingNow();
        auto output = harness.process (std::vector<float> (input.begin(), input.begin() + static_cast<long> (switchAt)))[0];
        // Must stand between the two process calls: the first part has then been rendered
        // completely under the old limit, and the rest starts under the new one.
        harness.set ("limit", c.toDb);
        const auto after = ceilingNow();
        const auto rest = harness.process (std::vector<float> (input.begin() + static_cast<long> (switchAt), input.end()))[0];
        output.insert (output.end(), rest.begin(), rest.end());

        const auto appliedCeiling = [&] (size_t n)
        { return n < switchAt + lookahead ? before : after; };
        // The band is narrow, from 1e-5 below the ceiling to 1e-6 above it in relative terms, so
        // that samples merely close to the ceiling are not taken for clipped ones.
        const auto sitsOn = [] (float sample, float ceiling)
        { return ceiling > 0.0f && std::abs (sample) >= ceiling * (1.0f - 1.0e-5f) && std::abs (sample) <= ceiling * (1.0f + 1.0e-6f); };
        auto passing = 0, onCeiling = 0;

        for (auto n = switchAt - period; n < output.size(); ++n)
        {
            const auto ceiling = appliedCeiling (n);

            if (ceiling > 0.0f && std::abs (output[n]) > ceiling * (1.0f + 1.0e-6f))
                ++passing;

            // Contact with either ceiling is counted from the switch until two periods after the
            // last old sample has left, the time in which a clipped transition would show.
            if (n >= switchAt && n < switchAt + lookahead + 2 * period && (sitsOn (output[n], before) || sitsOn (output[n], after)))
                ++onCeiling;
        }

        EXPECT_EQ (passing, 0) << name;
        // At 48 kHz the window holds 72 + 96 = 168 samples, or 3.5 periods. That allows 7 half
        // cycles with one contact each, plus one for a window edge.
        EXPECT_LE (onCeiling, static_cast<int> (2 * (lookahead + 2 * period) / period) + 1) << name;

        const auto from = switchAt - period;
        // The largest difference between neighbouring samples of a unit sine is 2 sin(pi f /
        // rate), 0.1308 for 1 kHz at 48 kHz. Scaled by the loudest sample it bounds the slope, and
        // a jump in gain would exceed it.
        const auto sineStep = 2.0f * std::sin (juce::MathConstants<float>::pi * static_cast<float> (frequency / c.sampleRate));
        const auto loudest = peak (output.data() + from, static_cast<int> (output.size() - from));
        EXPECT_LE (largestStep (output.data() + from, static_cast<int> (output.size() - from)), 1.02f * sineStep * loudest) << name;

        // One release time constant after the last old sample has left: a new ceiling is met at
        // once; without one the gain has made up 1 - 1/e of its reduction.
        const auto atTimeConstant = switchAt + lookahead + static_cast<size_t> (0.06 * c.sampleRate);
        const auto level = peak (output.data() + atTimeConstant - period / 2, static_cast<int> (period));
        // The gain the sine was held at before the switch. In the case from -6 dB to off it is
        // 0.501, so after one time constant the level should be 1 - 0.499 / e = 0.8165. If the
        // limiter was off before, this comes out as 0, but those cases have a new ceiling and do
        // not use it.
        const auto heldGain = std::min (1.0f, before / c.amplitude);
        const auto expected = after > 0.0f ? std::min (c.amplitude, after) : c.amplitude * (1.0f - (1.0f - heldGain) / std::exp (1.0f));
        EXPECT_NEAR (level, expected, 0.02f * c.amplitude) << name;
        EXPECT_NEAR (peak (output.data() + output.size() - period, static_cast<int> (period)), after > 0.0f ? std::min (c.amplitude, after) : c.amplitude, 1.0e-3f) << name;
    }
}

TEST (Limiter, LatencyIsTheSameWithTheLimiterOnOrOff)
{
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        for (const auto limitDb : { 0.0f, -0.04f, -6.0f })
        {
            auto harness = baseRateHarness ({ { "limit", limitDb } }, sampleRate);
            std::vector<float> impulse (4800, 0.0f);
            // Stays below the -6 dB ceiling of 0.501, so the limiter only delays it and the same
            // peak can be searched for in each case.
            impulse[100] = 0.25f;
            const auto output = harness.process (impulse)[0];
            const auto largest = std::max_element (output.begin(), output.end(), [] (float a, float b)
                                                   { return std::abs (a) < std::abs (b); });

            EXPECT_EQ (std::distance (output.begin(), largest), 100 + harness.processor().getLatencySamples()) << sampleRate << ", " << limitDb;
            // 421 is 72 + 61 + 288, the limiter's look-ahead, the oversampler's latency and the
            // tape's centre delay at 48 kHz; at 44.1 kHz the sum is 66 + 61 + 265 = 392.
            EXPECT_EQ (harness.processor().getLatencySamples(), sampleRate == 48000.0 ? 421 : 392);
        }
    }
}

TEST (Limiter, ASteadySineAboveTheCeilingPeaksAtTheCeilingAndReportsTheReduction)
{
    auto harness = baseRateHarness ({ { "limit", -6.0f } });
    const auto output = harness.process (sine (1000.0, rate, 48000, 1.0f))[0];
    const auto ceiling = std::pow (10.0f, harness.get ("limit") / 20.0f);
    const auto tail = peak (output.data() + 24000, 24000);

    EXPECT_LE (tail, ceiling * (1.0f + 1.0e-6f));
    // The lower bound catches a limiter that keeps under the ceiling by reducing more than it
    // needs to.
    EXPECT_GT (tail, 0.995f * ceiling);
    EXPECT_NEAR (harness.processor().limiterGainReduction.load(), -20.0f * std::log10 (ceiling), 0.05f);

    // Off at -0.04 dB: nothing reported.
    auto off = baseRateHarness ({ { "limit", -0.04f } });
    off.process (sine (1000.0, rate, 4800, 1.0f));
    EXPECT_EQ (off.processor().limiterGainReduction.load(), 0.0f);
}

TEST (Limiter, SwitchedOffWhileLimitingLetsTheReductionGoWithoutAStep)
{
    // A sine held 6 dB down, the limiter switched off (as a program without it is loaded) at
    // moments spread over the sine's period: the reduction is released without a step and is gone
    // within a quarter second.
    constexpr int blockSize = 64;
    constexpr double frequencyHz = 200.0;
    constexpr int blocksBefore = 400;
    constexpr int blocksAfter = 300;

    // A period is 240 samples, and 400 blocks of 64 end at phase 160. The delays move the switch
    // to phases 160, 224, 48, 112 and 0.
    for (const auto switchDelayBlocks : { 0, 1, 2, 3, 5 })
    {
        auto harness = baseRateHarness ({ { "limit", -12.0f } }, rate, blockSize);
        const auto switchBlock = blocksBefore + switchDelayBlocks;
        const auto input = sine (frequencyHz, rate, (switchBlock + blocksAfter) * blockSize, 0.5f);
        std::vector<float> output;

        for (int block = 0; block < switchBlock + blocksAfter; ++block)
        {
            if (block == switchBlock)
                harness.set ("limit", 0.0f);

            const auto begin = input.begin() + block * blockSize;
            const auto processed = harness.process (std::vector<float> (begin, begin + blockSize))[0];
            output.insert (output.end(), processed.begin(), processed.end());
        }

        const auto switchSample = static_cast<size_t> (switchBlock * blockSize);
        EXPECT_LT (worstStepRatio (output, switchSample, frequencyHz, rate), 1.02f) << switchDelayBlocks;

        // The measured rest starts 421 + 12000 samples after the switch and runs to the end, 6779
        // samples or about 28 periods.
        const auto letGo = switchSample + static_cast<size_t> (harness.processor().getLatencySamples()) + static_cast<size_t> (0.25 * rate);
        EXPECT_NEAR (peak (output.data() + letGo, static_cast<int> (output.size() - letGo)), 0.5f, 0.0025f) << switchDelayBlocks;
    }
}

} // namespace
