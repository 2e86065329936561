#include "tests/engine/support/BaseRateSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brannoval::test;
namespace an = brannoval::test::analytic;

// The EQ section with every band flat: the reference that carries the same colour stage.
const Settings flatEq { { "eqOn", 1.0f } };

Settings withFlatEq (Settings settings)
{
    settings.insert (settings.begin(), { "eqOn", 1.0f });
    return settings;
}

struct BellCase
{
    Settings settings;
    double rate;
    double gainDb;
    double designQ; // the Q the bell must be drawn with, cut narrowing included
    double centreHz;
    double measuredHz;
    double toleranceDb;
};

TEST (EqBands, BellsFollowTheAnalogueBellAndHitTheirGainAtTheCentre)
{
    const BellCase cases[] {
        // High-mid 1 kHz, Q 0.8, +6 dB: +6.00 dB at 1 kHz.
        { { { "highMidFreq", 1.0f }, { "highMidGain", 6.0f } }, 48000.0, 6.0, 0.8, 1000.0, 1000.0, 0.01 },
        { { { "highMidFreq", 1.0f }, { "highMidGain", 6.0f } }, 48000.0, 6.0, 0.8, 1000.0, 500.0, 0.01 },
        { { { "highMidFreq", 1.0f }, { "highMidGain", 6.0f } }, 48000.0, 6.0, 0.8, 1000.0, 2000.0, 0.01 },
        // A cut is drawn 15 % narrower: -6 dB at Q 0.8 is designed with Q 0.92.
        { { { "highMidFreq", 1.0f }, { "highMidGain", -6.0f } }, 48000.0, -6.0, 0.92, 1000.0, 1000.0, 0.01 },
        { { { "highMidFreq", 1.0f }, { "highMidGain", -6.0f } }, 48000.0, -6.0, 0.92, 1000.0, 500.0, 0.01 },
        { { { "highMidFreq", 1.0f }, { "highMidGain", -6.0f } }, 48000.0, -6.0, 0.92, 1000.0, 2000.0, 0.01 },
        { { { "lowMidFreq", 0.0f }, { "lowMidGain", 12.0f }, { "lowMidQ", 3.0f } }, 48000.0, 12.0, 3.0, 200.0, 200.0, 0.01 },
        { { { "lowMidFreq", 0.0f }, { "lowMidGain", 12.0f }, { "lowMidQ", 3.0f } }, 48000.0, 12.0, 3.0, 200.0, 230.0, 0.01 },
        { { { "lowMidFreq", 0.0f }, { "lowMidGain", 12.0f }, { "lowMidQ", 3.0f } }, 48000.0, 12.0, 3.0, 200.0, 100.0, 0.01 },
        // Outer bands: the shape sets the bell's Q, 0.7 at 0.5 and 4 at 1 in the low band.
        { { { "lowFreq", 2.0f }, { "lowGain", 6.0f }, { "lowShape", 0.5f } }, 48000.0, 6.0, 0.7, 60.0, 60.0, 0.01 },
        { { { "lowFreq", 2.0f }, { "lowGain", 6.0f }, { "lowShape", 0.5f } }, 48000.0, 6.0, 0.7, 60.0, 120.0, 0.01 },
        { { { "lowFreq", 2.0f }, { "lowGain", 6.0f }, { "lowShape", 1.0f } }, 48000.0, 6.0, 4.0, 60.0, 70.0, 0.01 },
        { { { "lowFreq", 2.0f }, { "lowGain", 6.0f }, { "lowShape", 0.75f } }, 48000.0, 6.0, 0.7 * std::sqrt (4.0 / 0.7), 60.0, 90.0, 0.01 },
        { { { "lowFreq", 4.0f }, { "lowGain", -9.0f }, { "lowShape", 0.75f } }, 48000.0, -9.0, 1.15 * 0.7 * std::sqrt (4.0 / 0.7), 100.0, 150.0, 0.01 },
        // A high bell keeps its gain at the centre (matched design, no cramping).
        { { { "highShelfFreq", 2.0f }, { "highShelfGain", 6.0f }, { "highShape", 1.0f } }, 48000.0, 6.0, 4.0, 10000.0, 10000.0, 0.02 },
        // 16 kHz on a 32 kHz host is designed at 0.45 × 32000 = 14400 Hz.
        { { { "highShelfFreq", 4.0f }, { "highShelfGain", 6.0f }, { "highShape", 1.0f } }, 32000.0, 6.0, 4.0, 14400.0, 14400.0, 0.02 },
    };

    for (const auto& c : cases)
    {
        auto band = baseRateHarness (withFlatEq (c.settings), c.rate);
        auto reference = baseRateHarness (flatEq, c.rate);
        const auto expected = an::analogueBellDb (c.gainDb, c.designQ, c.measuredHz, c.centreHz);

        EXPECT_NEAR (relativeLevelDb (band, reference, c.measuredHz), expected, c.toleranceDb)
            << c.settings.front().first << " " << c.gainDb << " dB, Q " << c.designQ << ", at " << c.measuredHz << " Hz";
    }
}

TEST (EqBands, CutAndBoostAreNotMirrorImages)
{
    // Away from the centre a -6 dB bell (drawn at Q 0.92) cuts less than a +6 dB one boosts.
    auto cut = baseRateHarness (withFlatEq ({ { "highMidFreq", 1.0f }, { "highMidGain", -6.0f } }));
    auto boost = baseRateHarness (withFlatEq ({ { "highMidFreq", 1.0f }, { "highMidGain", 6.0f } }));
    auto reference = baseRateHarness (flatEq);

    const auto cutDb = relativeLevelDb (cut, reference, 500.0);
    const auto boostDb = relativeLevelDb (boost, reference, 500.0);
    EXPECT_NEAR (boostDb + cutDb, an::analogueBellDb (6.0, 0.8, 500.0, 1000.0) + an::analogueBellDb (-6.0, 0.92, 500.0, 1000.0), 0.01);
    EXPECT_GT (boostDb + cutDb, 0.3);
}

struct ShelfCase
{
    Settings settings;
    bool lowShelf;
    double gainDb;
    double q;
    double cornerHz;
    double measuredHz;
};

TEST (EqBands, SecondOrderShelvesFollowTheCookbookShelf)
{
    const ShelfCase cases[] {
        // The low band never uses a first-order shelf: at lowShape 0 a second-order shelf at Q 0.7071068.
        { { { "lowFreq", 2.0f }, { "lowGain", 6.0f }, { "lowShape", 0.0f } }, true, 6.0, 0.7071068, 60.0, 60.0 },
        { { { "lowFreq", 2.0f }, { "lowGain", 6.0f }, { "lowShape", 0.0f } }, true, 6.0, 0.7071068, 60.0, 20.0 },
        { { { "lowFreq", 2.0f }, { "lowGain", 6.0f }, { "lowShape", 0.0f } }, true, 6.0, 0.7071068, 60.0, 200.0 },
        { { { "lowFreq", 0.0f }, { "lowGain", -8.0f }, { "lowShape", 0.2f } }, true, -8.0, 0.7071068 + 0.6928932 * 0.5, 30.0, 45.0 },
        // highShape 0.3: a second-order high shelf with Q 0.7071068 + 0.6928932 × 0.75 ≈ 1.2268.
        { { { "highShelfFreq", 2.0f }, { "highShelfGain", 6.0f }, { "highShape", 0.3f } }, false, 6.0, 1.2268, 10000.0, 10000.0 },
        { { { "highShelfFreq", 2.0f }, { "highShelfGain", 6.0f }, { "highShape", 0.3f } }, false, 6.0, 1.2268, 10000.0, 6000.0 },
        { { { "highShelfFreq", 2.0f }, { "highShelfGain", 6.0f }, { "highShape", 0.3f } }, false, 6.0, 1.2268, 10000.0, 14000.0 },
    };

    for (const auto& c : cases)
    {
        auto band = baseRateHarness (withFlatEq (c.settings));
        auto reference = baseRateHarness (flatEq);
        const auto expected = c.lowShelf ? an::lowShelfDb (c.gainDb, c.q, c.measuredHz, c.cornerHz, 48000.0)
                                         : an::highShelfDb (c.gainDb, c.q, c.measuredHz, c.cornerHz, 48000.0);

        EXPECT_NEAR (relativeLevelDb (band, reference, c.measuredHz), expected, 0.01)
            << c.settings.front().first << " Q " << c.q << " at " << c.measuredHz << " Hz";
    }
}

TEST (EqBands, HighShapeAtZeroIsAFirstOrderShelfMatchedAtItsCorner)
{
    // Half the gain in dB at the corner, nothing at the low end, and a gentler slope than any
    // second-order shelf: at half the corner frequency it gives more than the Q 0.7071 shelf.
    auto band = baseRateHarness (withFlatEq ({ { "highShelfFreq", 1.0f }, { "highShelfGain", 6.0f }, { "highShape", 0.0f } }));
    auto reference = baseRateHarness (flatEq);

    EXPECT_NEAR (relativeLevelDb (band, reference, 8000.0), 3.0, 0.01);
    EXPECT_NEAR (relativeLevelDb (band, reference, 200.0), 0.0, 0.01);
    EXPECT_GT (relativeLevelDb (band, reference, 4000.0), an::highShelfDb (6.0, 0.7071068, 4000.0, 8000.0, 48000.0) + 0.2);
}

TEST (EqBands, FlatBandsAreTransparentWhateverTheirFrequencyQOrShape)
{
    // With every band at 0 dB only the colour stage acts, so every setting of the flat bands must
    // give the very same samples.
    const Settings flatVariants[] {
        { { "lowMidFreq", 3.0f }, { "lowMidQ", 3.0f }, { "highMidFreq", 4.0f }, { "highMidQ", 0.4f } },
        { { "lowShape", 1.0f }, { "highShape", 0.45f }, { "lowFreq", 0.0f }, { "highShelfFreq", 4.0f } },
        { { "lowShape", 0.45f }, { "highShape", 0.07f } },
        { { "lowShape", 0.0f }, { "highShape", 0.3f } },
    };

    const auto input = noise (24000, 0.5f);
    auto reference = baseRateHarness (flatEq);
    const auto expected = reference.process (input);

    for (const auto& settings : flatVariants)
    {
        auto variant = baseRateHarness (withFlatEq (settings));
        EXPECT_EQ (variant.process (input), expected) << settings.front().first;
    }
}

TEST (EqBands, AMorphPartnerComingBackIntoUseStartsFromSilence)
{
    // In a morph the high band runs a second filter. Loud noise fills it, the shape leaves the
    // morph (the partner falls idle, its memory frozen), the input falls silent, and the shape
    // comes back: the partner must start from silence, not release what it held.
    for (const auto morphShape : { 0.07f, 0.45f })
    {
        auto harness = baseRateHarness (withFlatEq ({ { "highShelfGain", 12.0f }, { "highShelfFreq", 0.0f }, { "highShape", morphShape } }), 48000.0, 64);
        harness.process (noise (9600, 0.9f));
        harness.set ("highShape", 0.3f);
        harness.process (noise (4800, 0.9f, 2));
        harness.process (std::vector<float> (24000, 0.0f));
        harness.set ("highShape", morphShape);
        const auto output = harness.process (std::vector<float> (9600, 0.0f));

        EXPECT_LT (peak (output[0].data(), 9600), 1.0e-9f) << morphShape;
    }
}

TEST (EqSection, ColourPassesSmallSignalsAtUnityAndRoundsFullScalePeaksAsymmetrically)
{
    auto coloured = baseRateHarness (flatEq);
    auto plain = baseRateHarness ({});

    EXPECT_NEAR (relativeLevelDb (coloured, plain, 1000.0, 0.001f), 0.0, 0.001);

    // The offset curve: (tanh(0.3 (y + 0.15)) - tanh(0.045)) / (0.3 (1 - tanh²(0.045))).
    const auto t = std::tanh (0.045);
    const auto curve = [t] (double y)
    { return (std::tanh (0.3 * (y + 0.15)) - t) / (0.3 * (1.0 - t * t)); };
    EXPECT_NEAR (curve (1.0), 0.958, 0.001);
    EXPECT_NEAR (curve (-1.0), -0.984, 0.001);

    const auto latency = coloured.processor().getLatencySamples();
    const auto peaks = [&] (double frequencyHz)
    {
        const auto output = coloured.process (sine (frequencyHz, 48000.0, 96000, 1.0f))[0];
        const auto begin = output.begin() + 48000 + latency;
        return std::make_pair (*std::max_element (begin, output.end()), *std::min_element (begin, output.end()));
    };

    // At 1 kHz the 100 Hz low end is small: the peaks are the curve's.
    const auto [high1k, low1k] = peaks (1000.0);
    EXPECT_NEAR (high1k, curve (1.0), 0.003);
    EXPECT_NEAR (low1k, curve (-1.0), 0.003);

    // At 20 Hz nearly all of it is low end, soft-saturated again: tanh(0.4 s) / 0.4.
    const auto [high20, low20] = peaks (20.0);
    EXPECT_NEAR (high20, std::tanh (0.4 * curve (1.0)) / 0.4, 0.008);
    EXPECT_NEAR (low20, std::tanh (0.4 * curve (-1.0)) / 0.4, 0.008);
}

TEST (EqSection, SwitchingOnCrossfadesInOverTwentyMilliseconds)
{
    constexpr double rate = 48000.0;
    auto harness = baseRateHarness ({ { "highMidFreq", 1.0f }, { "highMidGain", 12.0f } }, rate, 480);
    const auto input = sine (1000.0, rate, 9600, 0.05f);
    const auto latency = harness.processor().getLatencySamples();

    harness.process (input);
    harness.set ("eqOn", 1.0f);
    const auto output = harness.process (input)[0];
    const auto levelAround = [&] (int start)
    { return amplitudeAt (output, start + latency, 96, 1000.0, rate) / 0.05; };

    const auto bell = std::pow (10.0, 12.0 / 20.0);
    EXPECT_NEAR (levelAround (432), 0.5 + 0.5 * bell, 0.02);
    EXPECT_NEAR (levelAround (1200), bell, 0.005);
}

} // namespace
