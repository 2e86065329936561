#include "tests/engine/support/BaseRateSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brannoval::test;

constexpr double rate = 48000.0;
constexpr float silentDb = -120.0f;

// Each band at a frequency its knob gives exactly, with its dynamic controls and attack/release times.
struct Band
{
    const char* name;
    const char* frequencyKnob;
    float position;
    double frequencyHz;
    double attackSeconds;
    double releaseSeconds;
};

const Band bands[] {
    { "low", "lowFreq", 2.0f, 60.0, 0.012, 0.16 },
    { "lowMid", "lowMidFreq", 0.0f, 200.0, 0.006, 0.11 },
    { "highMid", "highMidFreq", 1.0f, 1000.0, 0.002, 0.07 },
    { "high", "highShelfFreq", 2.0f, 10000.0, 0.0015, 0.06 },
};

juce::String dynamicId (const Band& band) { return juce::String (band.name) + "Dynamic"; }
juce::String thresholdId (const Band& band) { return juce::String (band.name) + "DynamicThreshold"; }

ProcessorHarness dynamicHarness (const Band& band, float thresholdDb, int blockSize = 512)
{
    auto harness = baseRateHarness ({ { "eqOn", 1.0f }, { band.frequencyKnob, band.position } }, rate, blockSize);
    harness.set (dynamicId (band), 1.0f);
    harness.set (thresholdId (band), thresholdDb);
    harness.prepare();
    return harness;
}

struct Published
{
    std::vector<float> gainDb, levelDb;
};

// Runs the signal in blocks of eight samples (one chunk each) and keeps what each block published.
Published runPublishing (ProcessorHarness& harness, const std::vector<float>& signal, size_t bandIndex)
{
    constexpr size_t block = 8;
    Published published;

    for (size_t offset = 0; offset + block <= signal.size(); offset += block)
    {
        harness.process (std::vector<float> (signal.begin() + static_cast<long> (offset), signal.begin() + static_cast<long> (offset + block)));
        published.gainDb.push_back (harness.processor().dynamicBandGain[bandIndex].load());
        published.levelDb.push_back (harness.processor().dynamicBandLevel[bandIndex].load());
    }

    return published;
}

// The time in samples at which a published series first crosses a value, interpolated between blocks.
double crossingTime (const std::vector<float>& series, float value, bool falling, size_t from = 0)
{
    for (size_t i = std::max<size_t> (from, 1); i < series.size(); ++i)
    {
        const auto crossed = falling ? series[i] <= value : series[i] >= value;

        if (crossed)
        {
            const auto fraction = static_cast<double> (value - series[i - 1]) / static_cast<double> (series[i] - series[i - 1]);
            return 8.0 * (static_cast<double> (i) + fraction);
        }
    }

    return -1.0;
}

// The steady ripple of the detector envelope on a sine at the band's centre: the constant-peak
// band-pass passes |A sin| unchanged, and the envelope follows it with a 0.8 ms attack and a 25 ms
// release. Returns the lowest and highest level in dB.
std::pair<double, double> steadyLevelRangeDb (double frequencyHz, double amplitude)
{
    const auto up = std::exp (-1.0 / (0.0008 * rate));
    const auto down = std::exp (-1.0 / (0.025 * rate));
    auto envelope = 0.0, lowest = 1.0e9, highest = 0.0;

    for (int n = 0; n < 2 * static_cast<int> (rate); ++n)
    {
        const auto x = std::abs (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequencyHz * n / rate));
        const auto c = x > envelope ? up : down;
        envelope = envelope * c + x * (1.0 - c);

        if (n > static_cast<int> (1.5 * rate))
        {
            lowest = std::min (lowest, envelope);
            highest = std::max (highest, envelope);
        }
    }

    return { toDb (lowest), toDb (highest) };
}

TEST (DynamicEq, ABandWhoseThresholdIsAtZeroNeverActs)
{
    const auto input = sine (1000.0, rate, 24000, 0.9f);

    for (size_t b = 0; b < 4; ++b)
    {
        for (const auto threshold : { 0.0f, -0.04f })
        {
            auto plain = baseRateHarness ({ { "eqOn", 1.0f }, { bands[b].frequencyKnob, bands[b].position } });
            auto dynamic = dynamicHarness (bands[b], threshold);

            EXPECT_EQ (dynamic.process (input), plain.process (input)) << bands[b].name << " at " << threshold;
            EXPECT_EQ (dynamic.processor().dynamicBandGain[b].load(), 0.0f);
            EXPECT_EQ (dynamic.processor().dynamicBandLevel[b].load(), silentDb);
        }
    }
}

TEST (DynamicEq, ASteadySineSettlesAtTheCutItsDetectorLevelAsks)
{
    // 3:1 above the threshold, never more than 12 dB: a level 6 dB over gives -4 dB, 18 dB over
    // or more gives the -12 dB limit. At its centre a bell drops by the cut, the high band's
    // first-order shelf (highShape 0) by half of it at its corner. The sine is kept at -18 dBFS,
    // where the colour stage is linear to within a few thousandths of a dB.
    struct Case
    {
        size_t band;
        double dbOverThreshold;
        double dropPerDbOfCut;
    };

    const Case cases[] { { 2, 6.0, 1.0 }, { 1, 6.0, 1.0 }, { 3, 9.0, 0.5 }, { 2, 21.0, 1.0 }, { 0, 21.0, 1.0 } };
    constexpr float amplitude = 0.125f;

    for (const auto& c : cases)
    {
        const auto& band = bands[c.band];
        const auto [lowestDb, highestDb] = steadyLevelRangeDb (band.frequencyHz, amplitude);
        auto dynamic = dynamicHarness (band, static_cast<float> ((lowestDb + highestDb) / 2.0 - c.dbOverThreshold));
        auto plain = baseRateHarness ({ { "eqOn", 1.0f }, { band.frequencyKnob, band.position } });
        const auto threshold = static_cast<double> (dynamic.get (thresholdId (band)));

        // The cut's range over the envelope's ripple, widened by the 0.02 dB redesign step.
        const auto cutFor = [threshold] (double levelDb)
        { return -std::clamp ((levelDb - threshold) * 0.6666666, 0.0, 12.0); };
        const auto deepest = cutFor (highestDb) - 0.03;
        const auto shallowest = cutFor (lowestDb) + 0.03;

        const auto measured = relativeLevelDb (dynamic, plain, band.frequencyHz, amplitude) / c.dropPerDbOfCut;
        const auto published = static_cast<double> (dynamic.processor().dynamicBandGain[c.band].load());
        const auto level = static_cast<double> (dynamic.processor().dynamicBandLevel[c.band].load());

        EXPECT_GE (measured, deepest) << band.name;
        EXPECT_LE (measured, shallowest) << band.name;
        EXPECT_GE (published, deepest) << band.name;
        EXPECT_LE (published, shallowest) << band.name;
        EXPECT_GE (level, lowestDb - 0.01) << band.name;
        EXPECT_LE (level, highestDb + 0.01) << band.name;

        const auto expected = c.dbOverThreshold >= 18.0 ? -12.0 : cutFor ((lowestDb + highestDb) / 2.0);
        EXPECT_NEAR (measured, expected, 0.03 + (highestDb - lowestDb) / 3.0) << band.name;
    }
}

TEST (DynamicEq, CutAttacksWithTheBandsTimeConstant)
{
    // From rest, a sine 30 dB over a -40 dB threshold asks for the full -12 dB at once: the cut
    // approaches it as -12 (1 - e^(-t / attack)), so it takes one attack time to go from
    // 1 - 1/e to 1 - 1/e² of the way.
    for (size_t b = 0; b < 4; ++b)
    {
        auto harness = dynamicHarness (bands[b], -40.0f, 8);
        const auto published = runPublishing (harness, sine (bands[b].frequencyHz, rate, 9600, 0.5f), b);
        const auto first = crossingTime (published.gainDb, static_cast<float> (-12.0 * (1.0 - std::exp (-1.0))), true);
        const auto second = crossingTime (published.gainDb, static_cast<float> (-12.0 * (1.0 - std::exp (-2.0))), true);

        EXPECT_NEAR ((second - first) / rate, bands[b].attackSeconds, 0.04 * bands[b].attackSeconds) << bands[b].name;
        EXPECT_NEAR (published.gainDb.back(), -12.0f, 0.01f) << bands[b].name;
    }
}

TEST (DynamicEq, LevelFallsWithTheEnvelopeReleaseAndTheCutReleasesSlowerWhenDeep)
{
    constexpr size_t low = 0;
    const auto& band = bands[low];
    auto harness = dynamicHarness (band, -24.0f, 8);

    auto signal = sine (band.frequencyHz, rate, 24000, 1.0f);
    signal.resize (signal.size() + 48000, 0.0f);
    const auto published = runPublishing (harness, signal, low);
    const auto stopBlock = size_t { 24000 / 8 };

    EXPECT_NEAR (published.gainDb[stopBlock - 1], -12.0f, 0.01f);

    // After the stop the envelope decays freely: 20 log10(e) = 8.686 dB per 25 ms.
    const auto at = [&] (double seconds)
    { return stopBlock + static_cast<size_t> (seconds * rate / 8.0); };
    const auto slopeDbPerSecond = (published.levelDb[at (0.06)] - published.levelDb[at (0.02)]) / 0.04f;
    EXPECT_NEAR (slopeDbPerSecond, -8.6859f / 0.025f, 0.01f * 8.6859f / 0.025f);

    // Once the level is under the threshold the cut heads for 0 at a speed divided by
    // (1 - 0.12 cut): ln|c| - 0.12 c falls by (1 - release) per sample, so from -4 dB to -1 dB
    // takes (ln 4 + 0.12 × 3) / (1 - release) samples.
    const auto fromBlock = static_cast<size_t> (crossingTime (published.gainDb, -4.0f, false, stopBlock) / 8.0);
    ASSERT_GT (fromBlock, stopBlock);
    ASSERT_LT (published.levelDb[fromBlock - 1], -24.0f);

    const auto release = std::exp (-1.0 / (band.releaseSeconds * rate));
    const auto expectedSamples = (std::log (4.0) + 0.12 * 3.0) / (1.0 - release);
    const auto measuredSamples = crossingTime (published.gainDb, -1.0f, false, stopBlock) - crossingTime (published.gainDb, -4.0f, false, stopBlock);
    EXPECT_NEAR (measuredSamples, expectedSamples, 0.01 * expectedSamples);
}

TEST (DynamicEq, PublishedGainAndLevelFollowWhetherTheDetectorRan)
{
    constexpr size_t highMid = 2;
    const auto& band = bands[highMid];
    const auto input = sine (band.frequencyHz, rate, 4800, 0.5f);

    // Off section, plain band, acting band: only the acting band publishes a cut and a level.
    auto off = dynamicHarness (band, -30.0f);
    off.set ("eqOn", 0.0f);
    off.prepare();
    auto plain = baseRateHarness ({ { "eqOn", 1.0f } });
    auto acting = dynamicHarness (band, -30.0f);

    for (auto* harness : { &off, &plain, &acting })
        harness->process (input);

    for (size_t b = 0; b < 4; ++b)
    {
        EXPECT_EQ (off.processor().dynamicBandGain[b].load(), 0.0f);
        EXPECT_EQ (off.processor().dynamicBandLevel[b].load(), silentDb);
        EXPECT_EQ (plain.processor().dynamicBandGain[b].load(), 0.0f);
        EXPECT_EQ (plain.processor().dynamicBandLevel[b].load(), silentDb);
    }

    EXPECT_LT (acting.processor().dynamicBandGain[highMid].load(), -10.0f);
    EXPECT_NEAR (acting.processor().dynamicBandLevel[highMid].load(), -6.6f, 0.1f);
    EXPECT_EQ (acting.processor().dynamicBandLevel[0].load(), silentDb);

    // Switching the band's dynamics off: its published cut fades with the 30 ms amount, then
    // reads 0 and the level -120.
    acting.set (dynamicId (band), 0.0f);
    const auto fading = runPublishing (acting, sine (band.frequencyHz, rate, 4800, 0.5f), highMid);
    const auto full = static_cast<double> (acting.processor().dynamicBandGain[highMid].load());
    juce::ignoreUnused (full);

    const auto halfWayBlock = static_cast<size_t> (0.015 * rate / 8.0) - 1;
    EXPECT_NEAR (fading.gainDb[halfWayBlock] / fading.gainDb[0], 0.5f, 0.02f);
    EXPECT_LT (fading.levelDb[halfWayBlock], -6.0f);
    const auto doneBlock = static_cast<size_t> (0.03 * rate / 8.0);
    EXPECT_EQ (fading.gainDb[doneBlock], 0.0f);
    EXPECT_EQ (fading.levelDb[doneBlock], silentDb);
}

TEST (DynamicEq, EveryDetectorHearsTheSectionInputNotTheBandsBeforeIt)
{
    // Loud 60 Hz cut 12 dB by the low band, and a 200 Hz tone for the low-mid detector, whose
    // band-pass still lets a quarter of 60 Hz through: the low-mid level must not depend on
    // whether the low band cuts.
    auto signal = sine (60.0, rate, 24000, 0.6f);
    const auto tone = sine (200.0, rate, 24000, 0.1f);

    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += tone[i];

    const auto lowMidLevel = [&] (bool lowBandCuts)
    {
        auto harness = dynamicHarness (bands[1], -30.0f, 8);

        if (lowBandCuts)
        {
            harness.set (dynamicId (bands[0]), 1.0f);
            harness.set (thresholdId (bands[0]), -40.0f);
            harness.set (bands[0].frequencyKnob, bands[0].position);
            harness.prepare();
        }

        const auto published = runPublishing (harness, signal, 1);
        EXPECT_EQ (harness.processor().dynamicBandGain[0].load() < -11.0f, lowBandCuts);
        return published.levelDb.back();
    };

    EXPECT_EQ (lowMidLevel (true), lowMidLevel (false));
}

TEST (DynamicEq, SwitchingTheSectionOnAfterSilenceStartsEveryFilterAndDetectorFromRest)
{
    // Loud noise drives every filter; the section fades out and stays off through silence; when
    // it comes back on, still with silence at the input, nothing stored from before may come out
    // or reach a detector. Cases: a plain bell, a high band mid-morph (its partner filter runs
    // too), and dynamic bands.
    const Settings cases[] {
        { { "highMidGain", 12.0f }, { "highMidQ", 3.0f } },
        { { "highShelfGain", 12.0f }, { "highShape", 0.07f }, { "lowGain", -12.0f }, { "lowShape", 0.45f } },
        { { "highShelfGain", 12.0f }, { "highShape", 0.44f } },
        { { "lowDynamic", 1.0f }, { "lowDynamicThreshold", -30.0f }, { "highMidDynamic", 1.0f }, { "highMidDynamicThreshold", -30.0f } },
    };

    for (const auto& settings : cases)
    {
        auto withEq = settings;
        withEq.push_back ({ "eqOn", 1.0f });
        auto harness = baseRateHarness (withEq, rate, 64);

        harness.process (noise (4800, 0.9f));
        harness.set ("eqOn", 0.0f);
        harness.process (noise (4800, 0.9f));
        harness.process (std::vector<float> (9600, 0.0f));

        harness.set ("eqOn", 1.0f);
        const auto restarted = harness.process (std::vector<float> (64, 0.0f));

        EXPECT_LT (peak (restarted[0].data(), 64), 1.0e-9f) << settings.front().first;

        for (size_t b = 0; b < 4; ++b)
            EXPECT_EQ (harness.processor().dynamicBandLevel[b].load(), silentDb) << settings.front().first << " band " << b;
    }
}

} // namespace
