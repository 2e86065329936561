/*
 * Runs the same noise through two chains and demands identical samples, first for stages that sit
 * at neutral settings and then for stages that return to neutral after working. Both tests are
 * driven by tables whose rows give the settings of a fresh harness, so no state passes from one
 * row to the next. The first test shares one reference output between its rows, while the second
 * builds a reference for each row and feeds both chains in step, because its result depends on
 * what they have already heard.
 */
#include "tests/engine/support/BaseRateSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace brannoval::test;

// Built once and shared by both tests. The two seeds make the channels differ, which the width
// rows need: identical channels have no side signal for a width change to act on.
const Channels& stereoNoise()
{
    static const Channels signal { noise (36000, 0.45f, 21), noise (36000, 0.45f, 22) };
    return signal;
}

TEST (BaseRateStages, NeutralSettingsLeaveTheSignalBitForBit)
{
    // Compared with the same chain with every base-rate stage off (the oversampler and the fixed
    // delays stay in both).
    struct Case
    {
        const char* name;
        Settings settings;
    };

    // Rows come in two kinds: a stage that is on with nothing to do, and a stage that is off while
    // its knobs are turned, where the switch must win. The limit of -1 dB is about 0.891 in linear
    // terms, well above the 0.45 passed to the noise generator.
    const Case cases[] {
        { "shaper on at Pre, punch and sustain 0", { { "transientOn", 1.0f }, { "transientPosition", 0.0f } } },
        { "shaper on at Post, punch and sustain 0", { { "transientOn", 1.0f }, { "transientPosition", 1.0f } } },
        { "shaper off with punch and sustain set", { { "punch", 100.0f }, { "sustain", -60.0f } } },
        { "filters on with both knobs at Off", { { "filtersOn", 1.0f }, { "lowCut", 0.0f }, { "highCut", 0.0f } } },
        { "filters off with both knobs turned", { { "lowCut", 8.0f }, { "highCut", 6.0f } } },
        { "EQ off with boosts and dynamics set", { { "lowGain", 12.0f }, { "highMidGain", -9.0f }, { "highMidDynamic", 1.0f }, { "highMidDynamicThreshold", -40.0f } } },
        { "limit at 0 dB", { { "limit", 0.0f } } },
        { "limit at -0.04 dB", { { "limit", -0.04f } } },
        { "limit at -1 dB, the signal below it", { { "limit", -1.0f } } },
    };

    auto reference = baseRateHarness ({});
    const auto expected = reference.process (stereoNoise());

    for (const auto& c : cases)
    {
        auto harness = baseRateHarness (c.settings);
        // Compares whole channels with no tolerance, so a difference of one rounding step fails
        // the row.
        EXPECT_EQ (harness.process (stereoNoise()), expected) << c.name;
    }
}

TEST (BaseRateStages, AStageTurnedBackToNeutralBecomesBitTransparentOnceSettled)
{
    // The stage works on loud material, then is switched off (or turned to neutral); a quarter of
    // a second later the output must be the very samples of a chain that never had it.
    struct Case
    {
        const char* name;
        Settings working;
        // The one parameter changed between the two halves; the other working settings stay as
        // they were.
        Setting neutral;
        // Must hold whatever is still active after the change. When punch returns to 0, for
        // example, sustain stays at 40, so the reference has sustain 40 too.
        Settings reference;
    };

    // Turning one bell back to 0 dB leaves the EQ on, so the reference keeps it on with flat
    // bands.
    const Settings flatEq { { "eqOn", 1.0f } };

    const Case cases[] {
        { "shaper switched off", { { "transientOn", 1.0f }, { "punch", 100.0f }, { "sustain", -50.0f } }, { "transientOn", 0.0f }, {} },
        { "punch and sustain back to 0", { { "transientOn", 1.0f }, { "punch", 80.0f }, { "sustain", 40.0f } }, { "punch", 0.0f }, { { "transientOn", 1.0f }, { "sustain", 40.0f } } },
        { "filters switched off", { { "filtersOn", 1.0f }, { "lowCut", 6.0f }, { "highCut", 3.0f } }, { "filtersOn", 0.0f }, {} },
        { "low cut back to Off", { { "filtersOn", 1.0f }, { "lowCut", 8.0f } }, { "lowCut", 0.0f }, { { "filtersOn", 1.0f } } },
        { "EQ switched off", { { "eqOn", 1.0f }, { "lowGain", 9.0f }, { "highShape", 0.07f }, { "highShelfGain", 6.0f }, { "lowMidDynamic", 1.0f }, { "lowMidDynamicThreshold", -30.0f } }, { "eqOn", 0.0f }, {} },
        { "bell back to 0 dB", { { "eqOn", 1.0f }, { "highMidGain", 9.0f } }, { "highMidGain", 0.0f }, flatEq },
        { "dynamic threshold back to 0 dB", { { "eqOn", 1.0f }, { "highMidDynamic", 1.0f }, { "highMidDynamicThreshold", -40.0f } }, { "highMidDynamicThreshold", 0.0f }, { { "eqOn", 1.0f }, { "highMidDynamic", 1.0f } } },
        { "width back to 100 % from 150 %", { { "width", 150.0f } }, { "width", 100.0f }, {} },
        { "width back to 100 % from 20 %", { { "width", 20.0f } }, { "width", 100.0f }, {} },
        { "limiter switched off", { { "limit", -9.0f } }, { "limit", 0.0f }, {} },
    };

    // The 36000 samples are cut into 12000 for the working phase and 24000 for the phase after the
    // change.
    const auto split = size_t { 12000 };
    const Channels first { { stereoNoise()[0].begin(), stereoNoise()[0].begin() + split }, { stereoNoise()[1].begin(), stereoNoise()[1].begin() + split } };
    const Channels second { { stereoNoise()[0].begin() + split, stereoNoise()[0].end() }, { stereoNoise()[1].begin() + split, stereoNoise()[1].end() } };
    // Counted from the start of the second part: its first 12000 samples are left for settling and
    // its last 12000 are compared.
    const auto compareFrom = size_t { 12000 };

    for (const auto& c : cases)
    {
        auto harness = baseRateHarness (c.working);
        auto reference = baseRateHarness (c.reference);
        harness.process (first);
        // The reference hears the first part as well, so that delays and filters common to both
        // chains hold the same history when the second part begins.
        reference.process (first);
        harness.set (c.neutral.first, c.neutral.second);

        const auto output = harness.process (second);
        const auto expected = reference.process (second);

        // The three-iterator std::equal needs the expected range to be at least as long as the
        // output range; both chains are given the same input. A mismatch reports the row and
        // channel rather than printing thousands of samples.
        for (size_t ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (std::equal (output[ch].begin() + compareFrom, output[ch].end(), expected[ch].begin() + compareFrom)) << c.name << ", channel " << ch;
    }
}

} // namespace
