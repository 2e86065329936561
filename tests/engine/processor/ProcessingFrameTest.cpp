/*
 * Checks the frame around the sound stages: reported latency, bypass, meters, the cutting into
 * blocks, and behaviour with bad input or before preparation. Where a setting must be in force
 * from the first sample, it is set on the harness before prepare(), and then whole signals go
 * through process(); tests about host notices or the unprepared state drive the processor itself.
 * With the sections off the chain is little more than a delay, so output is compared with the
 * input one reported latency earlier. expectedLatency() supplies that delay at rates where no
 * number is written out.
 */
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
using namespace brannoval::test;

// The oversampler's own delay with JUCE 7.0.5's two half-band equiripple stages, in base-rate
// samples, plus the tape's 6 ms centre delay and the limiter's 1.5 ms look-ahead.
int expectedLatency (double sampleRate)
{
    // Each delay is rounded to whole samples by itself before the sum. At 44.1 kHz, 264.6 becomes
    // 265 and 66.15 becomes 66, so 61 + 265 + 66 = 392; at 48 kHz it is 61 + 288 + 72 = 421.
    // Widening 0.006f to double keeps the float's value in the product.
    const auto centreDelay = static_cast<int> (std::lround (static_cast<double> (0.006f) * sampleRate));
    const auto lookahead = std::max (1, static_cast<int> (std::lround (0.0015 * sampleRate)));
    return 61 + centreDelay + lookahead;
}

std::vector<float> impulse (int numSamples, int position, float height = 1.0f)
{
    std::vector<float> samples (static_cast<size_t> (numSamples), 0.0f);
    samples[static_cast<size_t> (position)] = height;
    return samples;
}

// Compares magnitudes, so a negative peak counts too. Ties go to the first sample, so an all-zero
// signal gives 0.
int positionOfPeak (const std::vector<float>& samples)
{
    auto largest = std::max_element (samples.begin(), samples.end(), [] (float a, float b)
                                     { return std::abs (a) < std::abs (b); });
    return static_cast<int> (std::distance (samples.begin(), largest));
}

// Counts the change notices that carry the latency flag. Other notices are ignored, so the tests
// can demand exact counts.
struct LatencyCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyNotices;
    }

    int latencyNotices = 0;
};

TEST (ProcessingFrame, ReportsTheLatencyOfTheOversamplerAndBothFixedDelays)
{
    // The two common rates are written as numbers, so the sum in expectedLatency() is not their
    // only measure. At 8 kHz that sum is 61 + 48 + 12 = 121.
    const std::pair<double, int> cases[] {
        { 48000.0, 421 },
        { 44100.0, 392 },
        { 8000.0, expectedLatency (8000.0) },
        { 96000.0, expectedLatency (96000.0) },
        { 384000.0, expectedLatency (384000.0) },
    };

    for (const auto& [rate, latency] : cases)
    {
        ProcessorHarness harness (rate);
        EXPECT_EQ (harness.processor().getLatencySamples(), latency) << rate;
    }
}

TEST (ProcessingFrame, TellsTheHostOnlyWhenTheLatencyChanges)
{
    DruskStripAudioProcessor processor;
    LatencyCounter counter;
    processor.addListener (&counter);

    // A new instance starts at 421 samples, so preparing at 44.1 kHz, which needs 392, is a change
    // and counts once; the same rate again is not.
    processor.prepareToPlay (44100.0, 512);
    EXPECT_EQ (counter.latencyNotices, 1);
    processor.prepareToPlay (44100.0, 512);
    EXPECT_EQ (counter.latencyNotices, 1);
    processor.prepareToPlay (96000.0, 512);
    EXPECT_EQ (counter.latencyNotices, 2);
    EXPECT_EQ (processor.getLatencySamples(), expectedLatency (96000.0));

    // The counter was declared last and so is destroyed first; it has to leave the processor's
    // list before that.
    processor.removeListener (&counter);
}

// Hosts may read the latency before they give the rate, and JUCE's VST3 wrapper announces each later
// change, from a thread of its own when the change is made on the host's: a new instance already
// reports the latency of the usual 48 kHz, so that a host at that rate is told nothing.
TEST (ProcessingFrame, ANewInstanceReportsTheLatencyAt48kHzSoPreparingThereTellsTheHostNothing)
{
    DruskStripAudioProcessor processor;
    LatencyCounter counter;
    processor.addListener (&counter);

    EXPECT_EQ (processor.getLatencySamples(), 421);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (counter.latencyNotices, 0);
    EXPECT_EQ (processor.getLatencySamples(), 421);

    processor.removeListener (&counter);
}

TEST (ProcessingFrame, WithEverySectionOffAnImpulseLeavesAtTheLatency)
{
    for (const auto rate : { 44100.0, 48000.0 })
    {
        ProcessorHarness harness (rate);
        harness.switchAllSectionsOff();
        harness.prepare();

        // 4096 samples reach far past the latest expected peak, at 100 + 421 = 521, so the ringing
        // after the click is included in the sum.
        const auto output = harness.process (impulse (4096, 100));
        const auto latency = harness.processor().getLatencySamples();

        // The oversampling filters band-limit the click, so its peak is lower than 1 but its
        // area (the gain at DC) is unchanged.
        for (const auto& channel : output)
        {
            EXPECT_EQ (positionOfPeak (channel), 100 + latency) << rate;
            EXPECT_NEAR (std::accumulate (channel.begin(), channel.end(), 0.0), 1.0, 1.0e-3);
        }
    }
}

TEST (ProcessingFrame, SettledMasterBypassGivesTheInputDelayedBitForBit)
{
    ProcessorHarness harness;
    harness.set ("masterBypass", 1.0f);
    // Noise at 0.9 gives both the compressor and the limiter something to reduce at these
    // settings, so processed sound leaking through the bypass would show in the samples.
    harness.set ("compressorThreshold", -30.0f);
    harness.set ("limit", -6.0f);
    // Comes after the bypass is set because the comparison starts at the first sample and leaves
    // no room for a crossfade.
    harness.prepare();

    const auto input = noise (48000, 0.9f);
    const auto output = harness.process (input);
    const auto latency = static_cast<size_t> (harness.processor().getLatencySamples());

    for (const auto& channel : output)
    {
        for (size_t i = 0; i < latency; ++i)
            ASSERT_EQ (channel[i], 0.0f) << i;

        for (size_t i = latency; i < channel.size(); ++i)
            ASSERT_EQ (channel[i], input[i - latency]) << i;
    }

    EXPECT_EQ (harness.processor().compressorGainReduction.load(), 0.0f);
    EXPECT_EQ (harness.processor().limiterGainReduction.load(), 0.0f);
}

TEST (ProcessingFrame, BypassCrossfadesOverTwentyMillisecondsWithoutATimeShift)
{
    // A pulse every 100 samples; the wet path is only the oversampler and the fixed delays, so
    // processed and dry pulses must land on the same samples while the crossfade runs.
    ProcessorHarness harness (48000.0, 480);
    harness.switchAllSectionsOff();
    harness.prepare();

    std::vector<float> pulses (48000, 0.0f);
    for (size_t i = 50; i < pulses.size(); i += 100)
        pulses[i] = 0.5f;

    // In blocks of 480 these 9600 samples are exactly 20 blocks, so the bypass takes effect from
    // output sample 9600 and the ramp spans the next two blocks. There is no prepare() between the
    // two calls: they are one continuous stream.
    auto first = harness.process (std::vector<float> (pulses.begin(), pulses.begin() + 9600));
    harness.set ("masterBypass", 1.0f);
    auto second = harness.process (std::vector<float> (pulses.begin() + 9600, pulses.end()));

    std::vector<float> output (first[0]);
    output.insert (output.end(), second[0].begin(), second[0].end());

    const auto latency = static_cast<size_t> (harness.processor().getLatencySamples());

    // Pulses stand 100 apart, so a window of 40 samples either side holds a single one, with index
    // 40 at its centre. The first lands at 50 + 421 = 471, and the i + 50 limit keeps the last
    // window inside the output.
    for (size_t i = 50 + latency; i + 50 < output.size(); i += 100)
    {
        const auto window = std::vector<float> (output.begin() + static_cast<long> (i) - 40, output.begin() + static_cast<long> (i) + 40);
        EXPECT_EQ (positionOfPeak (window), 40) << "pulse at " << i;
    }

    // After the 960-sample ramp the output is the dry signal exactly.
    for (size_t i = 9600 + 960; i < output.size(); ++i)
        ASSERT_EQ (output[i], pulses[i - latency]) << i;
}

TEST (ProcessingFrame, ANonFiniteSampleSilencesItsBlockAndTheNextBlockIsClean)
{
    const float poison[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    constexpr int blockSize = 256;

    for (const auto bad : poison)
    {
        ProcessorHarness harness (48000.0, blockSize);
        auto signal = sine (997.0, 48000.0, blockSize * 30, 0.5f);
        // This is sample 2660, in block 10. One latency later, at 3081, it is due in block 12;
        // block 13 is the latest the check below accepts.
        signal[blockSize * 10 + 100] = bad;

        std::vector<float> blockPeaks;

        for (int block = 0; block < 30; ++block)
        {
            const auto output = harness.process (std::vector<float> (signal.begin() + block * blockSize,
                                                                     signal.begin() + (block + 1) * blockSize));
            auto blockPeak = 0.0f;

            for (const auto& channel : output)
                for (const auto sample : channel)
                {
                    ASSERT_TRUE (std::isfinite (sample)) << "block " << block;
                    blockPeak = std::max (blockPeak, std::abs (sample));
                }

            blockPeaks.push_back (blockPeak);
        }

        // The bad sample reaches the output about one latency after it came in; that block is
        // silent, the chain starts again from silence, and the sine comes back.
        const auto silent = std::find (blockPeaks.begin() + 10, blockPeaks.end(), 0.0f);
        // The search starts at block 10 because the beginning is quiet too: with 421 samples of
        // delay, the 256 of block 0 bring no sine yet.
        ASSERT_NE (silent, blockPeaks.end());
        EXPECT_LE (std::distance (blockPeaks.begin(), silent), 13);
        EXPECT_GT (blockPeaks.back(), 0.4f);
    }
}

TEST (ProcessingFrame, BlockSizeDoesNotChangeTheOutput)
{
    const auto input = noise (20000, 0.5f);
    ProcessorHarness reference (48000.0, 512);
    reference.switchAllSectionsOff();
    reference.prepare();
    const auto expected = reference.process (input);

    // 31, 32 and 33 lie around the chunk length of 32, while 1 and 8192 are the extremes: one call
    // per sample, and blocks far longer than the reference's.
    for (const auto blockSize : { 1, 31, 32, 33, 100, 4096, 8192 })
    {
        ProcessorHarness harness (48000.0, blockSize);
        harness.switchAllSectionsOff();
        harness.prepare();
        const auto output = harness.process (input);

        for (size_t c = 0; c < output.size(); ++c)
            for (size_t i = 0; i < output[c].size(); ++i)
                ASSERT_NEAR (output[c][i], expected[c][i], 1.0e-6f) << "block " << blockSize << " sample " << i;
    }
}

// Chunks end at block ends, and some stages work once per chunk: the compressors' auto makeup
// follows each chunk's largest reduction, and a dynamic band's detector takes the band's shape at
// the start of each chunk, from the band's own design from the first chunk on. So with a section on,
// the block size moves the output by as much as the chunking does, and no more: for bands whose shape
// holds still, by nothing.
TEST (ProcessingFrame, BlockSizeMovesTheOutputOfEachSectionOnlyAsMuchAsItsChunksDo)
{
    struct Case
    {
        const char* section;
        std::vector<std::pair<const char*, float>> settings;
        float largestInFirstTenthSecond, largestAfterwards;
    };

    // The compressor rows have the wider bounds, since their makeup follows the chunks, and the
    // FET bound is twice the vari-mu one. The band and tape rows must agree to 1.0e-6.
    const Case cases[] {
        { "vari-mu compressor", { { "compressorOn", 1.0f }, { "compressorThreshold", -24.0f } }, 1.0e-4f, 1.0e-4f },
        { "FET compressor", { { "compressorOn", 1.0f }, { "compressorMode", 1.0f }, { "compressorThreshold", -24.0f } }, 2.0e-4f, 2.0e-4f },
        { "dynamic bands", { { "eqOn", 1.0f }, { "lowGain", 6.0f }, { "lowDynamic", 1.0f }, { "lowDynamicThreshold", -30.0f }, { "highMidGain", 6.0f }, { "highMidDynamic", 1.0f }, { "highMidDynamicThreshold", -30.0f } }, 1.0e-6f, 1.0e-6f },
        { "tape", { { "tapeOn", 1.0f }, { "tapeSaturation", 60.0f }, { "wowFlutter", 50.0f } }, 1.0e-6f, 1.0e-6f },
    };

    constexpr double rate = 48000.0;
    constexpr size_t firstTenthSecond = 4800;
    const auto input = noise (48000, 0.5f);
    // Builds a new harness for each run, so no envelope or delay content carries over from one
    // block size to the next. The settings follow the general switch-off because they turn the
    // section under test back on.
    const auto render = [&input] (const Case& c, int blockSize)
    {
        ProcessorHarness harness (rate, blockSize);
        harness.switchAllSectionsOff();

        for (const auto& [id, value] : c.settings)
            harness.set (id, value);

        harness.prepare();
        return harness.process (input);
    };

    for (const auto& c : cases)
    {
        // Blocks of one chunk each are cut as the longest blocks are.
        const auto expected = render (c, 32);

        // With chunks of up to 32, a block of 33 is cut as 32 + 1 and one of 100 as 32 + 32 + 32 +
        // 4, while 512 gives sixteen full chunks like the reference.
        for (const auto blockSize : { 1, 33, 100, 512 })
        {
            const auto output = render (c, blockSize);
            float largest[2] {};

            for (size_t ch = 0; ch < output.size(); ++ch)
                for (size_t i = 0; i < output[ch].size(); ++i)
                {
                    auto& inPart = largest[i < firstTenthSecond ? 0 : 1];
                    inPart = std::max (inPart, std::abs (output[ch][i] - expected[ch][i]));
                }

            EXPECT_LE (largest[0], c.largestInFirstTenthSecond) << c.section << ", blocks of " << blockSize;
            EXPECT_LE (largest[1], c.largestAfterwards) << c.section << ", blocks of " << blockSize;
        }
    }
}

TEST (ProcessingFrame, AnEmptyBlockPublishesZeroPeaksAndKeepsTheRms)
{
    ProcessorHarness harness;
    harness.process (sine (440.0, 48000.0, 4096, 0.5f));

    auto& processor = harness.processor();
    const auto rmsBefore = processor.outputRms.load();
    // Guards the last check: an RMS of zero could stay equal without proving that it was kept.
    ASSERT_GT (rmsBefore, 0.1f);

    // Two channels and no samples. The peaks and reductions describe the latest block, so they
    // drop to 0, while the RMS carries across blocks and must come out exactly as it was.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);

    EXPECT_EQ (processor.inputPeak.load(), 0.0f);
    EXPECT_EQ (processor.outputPeak.load(), 0.0f);
    EXPECT_EQ (processor.compressorGainReduction.load(), 0.0f);
    EXPECT_EQ (processor.limiterGainReduction.load(), 0.0f);
    EXPECT_EQ (processor.outputRms.load(), rmsBefore);
}

TEST (ProcessingFrame, MeasuresInputAndOutputLevels)
{
    ProcessorHarness harness;
    harness.switchAllSectionsOff();
    harness.set ("inputGain", -6.0f);
    harness.prepare();
    // -6 dB is a factor of 0.501, so the peak is 0.8 * 0.501 = 0.401 and a sine's RMS is that over
    // sqrt(2), 0.284. The input meters therefore read the signal after the input gain. One full
    // second gives the RMS time to settle.
    harness.process (sine (1000.0, 48000.0, 48000, 0.8f));

    const auto& processor = harness.processor();
    const auto inputGain = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (processor.inputRms.load(), 0.8f * inputGain / std::sqrt (2.0f), 1.0e-3f);
    EXPECT_NEAR (processor.inputPeak.load(), 0.8f * inputGain, 1.0e-3f);
    EXPECT_NEAR (processor.outputRms.load(), 0.8f * inputGain / std::sqrt (2.0f), 2.0e-3f);
}

TEST (ProcessingFrame, MonoInputFeedsBothOutputChannels)
{
    ProcessorHarness harness (48000.0, 512, 1, 2);
    harness.switchAllSectionsOff();
    harness.prepare();

    const auto output = harness.process (Channels { sine (500.0, 48000.0, 8192, 0.5f) });

    ASSERT_EQ (output.size(), 2u);
    // Rules out silence, which would also satisfy the equality check below.
    EXPECT_GT (peak (output[1].data(), 8192), 0.45f);

    for (size_t i = 0; i < output[0].size(); ++i)
        ASSERT_EQ (output[0][i], output[1][i]) << i;
}

TEST (ProcessingFrame, BeforePrepareTheAudioPassesUntouchedAndNoMeterMoves)
{
    // Used bare because the harness would prepare it. Samples must come out at the index they went
    // in, with no latency.
    DruskStripAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64);
    const auto signal = noise (64, 0.5f);
    buffer.copyFrom (0, 0, signal.data(), 64);
    buffer.copyFrom (1, 0, signal.data(), 64);
    juce::MidiBuffer midi;

    processor.processBlock (buffer, midi);

    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (0, i), signal[static_cast<size_t> (i)]);

    EXPECT_EQ (processor.inputPeak.load(), 0.0f);
    EXPECT_EQ (processor.outputRms.load(), 0.0f);
}

TEST (ProcessingFrame, UnusualRatesAndBlockSizesRunCleanly)
{
    const std::pair<double, int> cases[] { { 8000.0, 1 }, { 8000.0, 8192 }, { 384000.0, 1 }, { 384000.0, 8192 } };

    for (const auto& [rate, blockSize] : cases)
    {
        ProcessorHarness harness (rate, blockSize);
        harness.set ("limit", -3.0f);
        const auto output = harness.process (noise (blockSize == 1 ? 2000 : 3 * blockSize, 0.9f));

        for (const auto& channel : output)
            for (const auto sample : channel)
                ASSERT_TRUE (std::isfinite (sample)) << rate << " / " << blockSize;

        EXPECT_EQ (harness.processor().getLatencySamples(), expectedLatency (rate));
    }
}

TEST (ProcessingFrame, ReleaseResourcesOnlyQuietsTheCompressorMeter)
{
    ProcessorHarness harness;
    harness.process (sine (440.0, 48000.0, 4096, 0.5f));
    auto& processor = harness.processor();
    // Stored by hand so that there is a reading to clear, whatever the sine made the compressor
    // do.
    processor.compressorGainReduction.store (3.0f);
    const auto rms = processor.outputRms.load();

    processor.releaseResources();

    EXPECT_EQ (processor.compressorGainReduction.load(), 0.0f);
    EXPECT_EQ (processor.outputRms.load(), rms);
}
} // namespace
