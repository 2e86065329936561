#include "editor/FaceplateLayout.h"
#include "editor/FaceplateResources.h"
#include "editor/GainReductionMeter.h"
#include "editor/MeterSourceButton.h"
#include "editor/PluginEditor.h"
#include "editor/ReductionRing.h"
#include "engine/processor/PluginProcessor.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using guiTests::click;
using guiTests::pressAndRelease;

constexpr int dbfs = 1, vu = 0;
constexpr int sourceIn = 1, sourceOut = 0;

const juce::Colour needleRed { 0xffb3261e };
const juce::Colour needleBlue { 0xff2f6fb8 };
const juce::Colour printedInk { 0xffe8a83f };
const juce::Colour litWord { 0xfffff3cf };

float linearFromDb (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

/** Counts the repaints a component asks for, without a window. */
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}

    int count = 0;
};

/** Two meters built from the embedded layout, fed by hand through the processor's published values. */
class Meters : public testing::Test
{
protected:
    Meters()
    {
        for (auto* meter : { &reduction, &output })
        {
            // The tests step the meters themselves.
            meter->setTicking (false);
            meter->setVisible (true);
        }
    }

    /** Advances in steps of `stepSeconds` until `done` says so; returns the time it took. */
    static float timeUntil (GainReductionMeter& meter, const std::function<bool()>& done, float stepSeconds = 0.0005f, float limitSeconds = 5.0f)
    {
        float elapsed = 0.0f;

        while (! done() && elapsed < limitSeconds)
        {
            meter.advance (stepSeconds);
            elapsed += stepSeconds;
        }

        return elapsed;
    }

    static void settle (GainReductionMeter& meter, float seconds = 5.0f)
    {
        for (float t = 0.0f; t < seconds; t += 0.016f)
            meter.advance (0.016f);
    }

    juce::Point<float> needleTip (const GainReductionMeter& meter, const FaceplateLayout::Meter& record, float value, float ofLength = 0.85f) const
    {
        const auto a = juce::degreesToRadians (meter.angleForGainReduction (value));
        const auto pivot = record.pivot - meter.getPosition().toFloat();
        return { pivot.x + ofLength * record.needleLength * std::sin (a), pivot.y - ofLength * record.needleLength * std::cos (a) };
    }

    DruskStripAudioProcessor processor;
    FaceplateLayout layout { FaceplateLayout::parse (faceplateResources::layoutText()) };
    GainReductionMeter reduction { processor.meterView(), processor.outputMeterMode, layout.meter };
    GainReductionMeter output { processor.meterView(), processor.outputMeterMode, layout.outputMeter };
};

juce::Colour averageAround (const juce::Image& image, juce::Point<float> at, float scale, int radius = 1)
{
    float r = 0, g = 0, b = 0, a = 0;
    int n = 0;

    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
        {
            const auto c = image.getPixelAt (juce::roundToInt (at.x * scale) + dx, juce::roundToInt (at.y * scale) + dy);
            r += c.getFloatRed() * c.getFloatAlpha();
            g += c.getFloatGreen() * c.getFloatAlpha();
            b += c.getFloatBlue() * c.getFloatAlpha();
            a += c.getFloatAlpha();
            ++n;
        }

    return a > 0.0f ? juce::Colour::fromFloatRGBA (r / a, g / a, b / a, a / static_cast<float> (n)) : juce::Colours::transparentBlack;
}

bool isNear (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
/** Where `area` of a picture is printed: pixels clearly darker than the brightest paper within `reach`
    pixels along their row and along their column. The glass shades the paper unevenly, darkest at the
    rim, so the paper is judged where the pixel is, and the rim, shaded along its length, is not printing. */
std::vector<bool> printingIn (const juce::Image& image, juce::Rectangle<int> area, int reach)
{
    const auto w = area.getWidth(), h = area.getHeight();
    std::vector<float> brightness (static_cast<size_t> (w * h));
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            brightness[static_cast<size_t> (y * w + x)] = pixels.getPixelColour (area.getX() + x, area.getY() + y).getPerceivedBrightness();

    std::vector<bool> printing (brightness.size(), false);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            auto alongRow = 0.0f, alongColumn = 0.0f;

            for (int d = juce::jmax (-reach, -x); d <= juce::jmin (reach, w - 1 - x); ++d)
                alongRow = juce::jmax (alongRow, brightness[static_cast<size_t> (y * w + x + d)]);

            for (int d = juce::jmax (-reach, -y); d <= juce::jmin (reach, h - 1 - y); ++d)
                alongColumn = juce::jmax (alongColumn, brightness[static_cast<size_t> ((y + d) * w + x)]);

            const auto i = static_cast<size_t> (y * w + x);
            printing[i] = brightness[i] < 0.65f * juce::jmin (alongRow, alongColumn);
        }

    return printing;
}

/** The pixel extents of the pieces of printing in `area` (8-connected pixels form one piece), but for
    those that reach within `innerRadius` of the pivot (the hub), into the scale's arc and ticks, from
    `scaleRadius` out over the sweep, or to the edge of `area` (the glass's shaded corners). */
std::vector<juce::Rectangle<int>> printedPieces (const std::vector<bool>& printing, juce::Rectangle<int> area, juce::Point<float> pivot, float innerRadius, float scaleRadius)
{
    std::vector<bool> seen (printing.size(), false);
    std::vector<juce::Rectangle<int>> pieces;
    const auto indexOf = [&area] (juce::Point<int> p)
    { return static_cast<size_t> ((p.y - area.getY()) * area.getWidth() + p.x - area.getX()); };
    const auto inner = area.reduced (1);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (! printing[indexOf ({ x, y })] || seen[indexOf ({ x, y })])
                continue;

            std::vector<juce::Point<int>> open { { x, y } };
            seen[indexOf ({ x, y })] = true;
            juce::Rectangle<int> extent (x, y, 1, 1);
            bool text = true;

            while (! open.empty())
            {
                const auto p = open.back();
                open.pop_back();
                extent = extent.getUnion ({ p.x, p.y, 1, 1 });
                const auto offset = p.toFloat() + juce::Point<float> (0.5f, 0.5f) - pivot;
                const auto onScale = offset.getDistanceFromOrigin() >= scaleRadius && std::abs (std::atan2 (offset.x, -offset.y)) <= juce::degreesToRadians (64.0f);
                text = text && offset.getDistanceFromOrigin() >= innerRadius && ! onScale && inner.contains (p);

                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const juce::Point<int> q { p.x + dx, p.y + dy };

                        if (area.contains (q) && printing[indexOf (q)] && ! seen[indexOf (q)])
                        {
                            seen[indexOf (q)] = true;
                            open.push_back (q);
                        }
                    }
            }

            if (text)
                pieces.push_back (extent);
        }

    return pieces;
}
} // namespace

TEST_F (Meters, BuiltFromTheirLayoutRecordsWithRoomForTheShadow)
{
    EXPECT_EQ (reduction.getBounds(), juce::Rectangle<int> (683, -19, 349, 204));
    EXPECT_EQ (output.getBounds(), juce::Rectangle<int> (1080, -19, 349, 204));
    EXPECT_FLOAT_EQ (reduction.light, 1.0f);

    bool self = true, children = true;
    reduction.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_TRUE (reduction.getTooltip().isEmpty());

    output.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (output.getTooltip(), "Click to switch VU / dB");
    EXPECT_EQ (output.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // A new processor starts in dBFS, so the output needle rests below the dial; the reduction needles at 0.
    EXPECT_FLOAT_EQ (output.needleValue(), -46.0f);
    EXPECT_FLOAT_EQ (reduction.needleValue(), 0.0f);
    EXPECT_FLOAT_EQ (reduction.secondNeedleValue(), 0.0f);
}

TEST_F (Meters, ReductionNeedlesRiseAndFallWithTheirOwnTimeConstants)
{
    struct Case
    {
        const char* needle;
        std::atomic<float>& published;
        std::function<float()> read;
        float riseSeconds, fallSeconds;
    };

    const Case cases[] {
        { "compressor", processor.compressorGainReduction, [this]
          { return reduction.needleValue(); },
          0.05f, 0.35f },
        { "limiter", processor.limiterGainReduction, [this]
          { return reduction.secondNeedleValue(); },
          0.02f, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.needle);
        processor.compressorGainReduction = 0.0f;
        processor.limiterGainReduction = 0.0f;
        settle (reduction);

        // A step of 10 dB: the needle passes 1 - 1/e of the way after one time constant.
        c.published = 10.0f;
        EXPECT_NEAR (timeUntil (reduction, [&]
                                { return c.read() >= 10.0f * (1.0f - std::exp (-1.0f)); }),
                     c.riseSeconds, 0.001f);
        settle (reduction);
        EXPECT_NEAR (c.read(), 10.0f, 0.01f);

        c.published = 0.0f;
        EXPECT_NEAR (timeUntil (reduction, [&]
                                { return c.read() <= 10.0f * std::exp (-1.0f); }),
                     c.fallSeconds, 0.001f);
    }
}

TEST_F (Meters, ReductionNeedleIsTheSameWhateverTheTickRate)
{
    // The follower is exact for any step: 30 ticks of 16 ms land where 480 ticks of 1 ms do.
    processor.compressorGainReduction = 12.0f;
    GainReductionMeter fine { processor.meterView(), processor.outputMeterMode, layout.meter };
    fine.setTicking (false);

    for (int i = 0; i < 30; ++i)
        reduction.advance (0.016f);

    for (int i = 0; i < 480; ++i)
        fine.advance (0.001f);

    EXPECT_NEAR (reduction.needleValue(), fine.needleValue(), 0.01f);
    EXPECT_NEAR (reduction.needleValue(), 12.0f * (1.0f - std::exp (-0.48f / 0.05f)), 0.01f);
}

TEST_F (Meters, ReductionNeedleStopsAt24DecibelsBeyondTheLastTick)
{
    processor.compressorGainReduction = 30.0f;
    processor.limiterGainReduction = 60.0f;
    settle (reduction);

    EXPECT_NEAR (reduction.needleValue(), 24.0f, 0.01f);
    EXPECT_NEAR (reduction.secondNeedleValue(), 24.0f, 0.01f);
    EXPECT_FLOAT_EQ (reduction.angleForGainReduction (reduction.needleValue()), 60.0f);

    // A negative reduction (never published, but possible) rests at the scale's start.
    processor.compressorGainReduction = -3.0f;
    settle (reduction);
    EXPECT_NEAR (reduction.needleValue(), 0.0f, 0.01f);
    EXPECT_NEAR (reduction.angleForGainReduction (reduction.needleValue()), -60.0f, 0.01f);
}

TEST_F (Meters, PublishedValuesThatAreNotFiniteReadAsZero)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    for (const auto bad : { nan, inf, -inf })
    {
        SCOPED_TRACE (bad);

        // The reduction needles stood at 10 and 4 dB and fall back to rest.
        processor.compressorGainReduction = 10.0f;
        processor.limiterGainReduction = 4.0f;
        settle (reduction);
        processor.compressorGainReduction = bad;
        processor.limiterGainReduction = bad;
        settle (reduction);
        EXPECT_NEAR (reduction.needleValue(), 0.0f, 0.01f);
        EXPECT_NEAR (reduction.secondNeedleValue(), 0.0f, 0.01f);

        // Output meter: a level that is not a number is silence, in both modes.
        for (const auto mode : { dbfs, vu })
        {
            processor.outputMeterMode = mode;
            processor.outputPeak = 0.5f;
            processor.outputRms = 0.1f;
            settle (output);
            processor.outputPeak = bad;
            processor.outputRms = bad;
            settle (output);
            EXPECT_NEAR (output.needleValue(), mode == dbfs ? -46.0f : layout.outputMeter.vuMin - 6.0f, 0.01f) << "mode " << mode;
        }
    }
}

TEST_F (Meters, DbfsNeedleJumpsUpAtOnceAndFallsTwentyDecibelsASecond)
{
    processor.outputMeterMode = dbfs;

    processor.outputPeak = 1.0f;
    output.advance (0.016f);
    EXPECT_FLOAT_EQ (output.needleValue(), 0.0f) << "a full-scale peak shows at once";
    EXPECT_FLOAT_EQ (output.angleForGainReduction (output.needleValue()), layout.outputMeter.sweepEnd);

    processor.outputPeak = 0.0f;
    for (int i = 0; i < 50; ++i)
        output.advance (0.01f);
    EXPECT_NEAR (output.needleValue(), -10.0f, 0.01f);
    EXPECT_FLOAT_EQ (output.secondNeedleValue(), output.needleValue());

    // From full scale, silence needs 2.3 s to bring the needle to its rest below the dial.
    EXPECT_NEAR (0.5f + timeUntil (
                            output, [this]
                            { return output.needleValue() <= -46.0f; },
                            0.001f),
                 2.3f, 0.002f);
    settle (output, 1.0f);
    EXPECT_FLOAT_EQ (output.needleValue(), -46.0f);

    // A lower peak stops the fall at its own level.
    processor.outputPeak = 1.0f;
    output.advance (0.016f);
    processor.outputPeak = linearFromDb (-20.0f);
    settle (output, 3.0f);
    EXPECT_NEAR (output.needleValue(), -20.0f, 0.001f);

    // Peaks above full scale go no higher than +6 and still draw at the end of the sweep.
    processor.outputPeak = 4.0f;
    output.advance (0.016f);
    EXPECT_FLOAT_EQ (output.needleValue(), 6.0f);
    EXPECT_FLOAT_EQ (output.angleForGainReduction (output.needleValue()), layout.outputMeter.sweepEnd);
}

TEST_F (Meters, DbfsScaleStretchesTheTopDecibels)
{
    processor.outputMeterMode = dbfs;
    const auto s0 = layout.outputMeter.sweepStart, s1 = layout.outputMeter.sweepEnd;

    const struct
    {
        float dbfs, fractionOfSweep;
    } cases[] {
        { 6.0f, 1.0f },
        { 0.0f, 1.0f },
        { -6.0f, 1.0f - std::pow (0.15f, 0.7f) },
        { -20.0f, 1.0f - std::pow (0.5f, 0.7f) },
        { -40.0f, 0.0f },
        { -46.0f, -0.02f }, // silence rests just left of the -40 mark
        { -100.0f, -0.02f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dbfs);
        EXPECT_NEAR (output.angleForGainReduction (c.dbfs), s0 + (s1 - s0) * c.fractionOfSweep, 1.0e-4f);
    }
}

TEST_F (Meters, VuNeedleSettlesOnTheReferenceLevelWithItsTimeConstant)
{
    processor.outputMeterMode = vu;
    processor.outputRms = 0.0f;
    settle (output);
    EXPECT_NEAR (output.needleValue(), -26.0f, 0.01f) << "silence rests 6 dB below the scale";
    EXPECT_NEAR (output.angleForGainReduction (output.needleValue()), -60.0f - 0.02f * 120.0f, 1.0e-3f);

    // -18 dBFS RMS reads 0 VU; a 26 dB step passes 1 - 1/e of the way after 65 ms.
    processor.outputRms = linearFromDb (-18.0f);
    EXPECT_NEAR (timeUntil (output, [this]
                            { return output.needleValue() >= -26.0f + 26.0f * (1.0f - std::exp (-1.0f)); }),
                 0.065f, 0.001f);
    settle (output);
    EXPECT_NEAR (output.needleValue(), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ (output.secondNeedleValue(), output.needleValue());
    EXPECT_NEAR (output.angleForGainReduction (0.0f), 22.29f, 0.01f) << "0 VU at 68.6 % of the sweep";

    // The same time constant on the way down; the needle stops 3 dB above the scale.
    processor.outputRms = 0.0f;
    EXPECT_NEAR (timeUntil (output, [this]
                            { return output.needleValue() <= -26.0f * (1.0f - std::exp (-1.0f)); }),
                 0.065f, 0.001f);
    processor.outputRms = 1.0f;
    settle (output);
    EXPECT_NEAR (output.needleValue(), 6.0f, 0.01f);
    EXPECT_NEAR (output.angleForGainReduction (output.needleValue()), -60.0f + 1.04f * 120.0f, 1.0e-3f);
}

TEST_F (Meters, OutputMeterReadsTheInputWhenTheSourceIsIn)
{
    processor.inputPeak = linearFromDb (-12.0f);
    processor.outputPeak = linearFromDb (-3.0f);
    processor.inputRms = linearFromDb (-24.0f);
    processor.outputRms = linearFromDb (-15.0f);

    const struct
    {
        int mode, source;
        float expected;
    } cases[] {
        { dbfs, sourceOut, -3.0f },
        { dbfs, sourceIn, -12.0f },
        { vu, sourceOut, 3.0f },
        { vu, sourceIn, -6.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode == dbfs ? "dBFS " : "VU ") + (c.source == sourceIn ? "IN" : "OUT"));
        processor.outputMeterMode = c.mode;
        processor.outputMeterSource = c.source;
        settle (output);
        EXPECT_NEAR (output.needleValue(), c.expected, 0.01f);
    }
}

TEST_F (Meters, OutputMeterFollowsARealSignalThroughTheProcessor)
{
    // A sine at -18 dBFS RMS into a bypassed strip: the input meter reads 0 VU, the peak meter -15 dBFS.
    brannoval::test::ProcessorHarness harness;
    harness.set ("masterBypass", 1.0f);
    harness.prepare();
    auto& strip = harness.processor();
    strip.outputMeterMode = vu;
    strip.outputMeterSource = sourceIn;

    GainReductionMeter meter { strip.meterView(), strip.outputMeterMode, layout.outputMeter };
    meter.setTicking (false);
    const auto amplitude = linearFromDb (-18.0f) * std::sqrt (2.0f);
    harness.process (brannoval::test::sine (1000.0, harness.sampleRate, 48000, amplitude));
    settle (meter);
    EXPECT_NEAR (meter.needleValue(), 0.0f, 0.05f);

    strip.outputMeterMode = dbfs;
    settle (meter);
    EXPECT_NEAR (meter.needleValue(), -15.0f, 0.05f);
}

TEST_F (Meters, NeedleAnglesMatchTheScalesPrintedOnTheFaceplate)
{
    // The printed major ticks run from 86k to 98k around the pivot; at 89k only they are inked.
    const auto art = juce::ImageFileFormat::loadFrom (BinaryData::panel_bg_jpg, BinaryData::panel_bg_jpgSize);
    ASSERT_TRUE (art.isValid());
    processor.outputMeterMode = vu;

    const auto printedAngleNear = [&art] (const FaceplateLayout::Meter& record, float expectedDegrees, float windowDegrees)
    {
        const auto radius = 89.0f * record.face.getWidth() / 284.0f;
        const auto darknessAt = [&] (float degrees)
        {
            const auto a = juce::degreesToRadians (degrees);
            const auto x = 2.0f * (record.pivot.x + radius * std::sin (a)), y = 2.0f * (record.pivot.y - radius * std::cos (a));
            return 1.0f - art.getPixelAt (static_cast<int> (std::floor (x)), static_cast<int> (std::floor (y))).getPerceivedBrightness();
        };

        float lightest = 1.0f, darkest = 0.0f;
        for (float d = expectedDegrees - windowDegrees; d <= expectedDegrees + windowDegrees; d += 0.05f)
        {
            lightest = juce::jmin (lightest, darknessAt (d));
            darkest = juce::jmax (darkest, darknessAt (d));
        }

        // The centre of the ink, counting only what stands clearly above the paper.
        float sum = 0.0f, weighted = 0.0f;
        for (float d = expectedDegrees - windowDegrees; d <= expectedDegrees + windowDegrees; d += 0.05f)
        {
            const auto ink = darknessAt (d) - (lightest + 0.5f * (darkest - lightest));

            if (ink > 0.0f)
            {
                sum += ink;
                weighted += ink * d;
            }
        }

        EXPECT_GT (darkest - lightest, 0.3f) << "no printed tick near " << expectedDegrees;
        return sum > 0.0f ? weighted / sum : 1000.0f;
    };

    for (const auto tick : layout.meter.tickValues)
    {
        SCOPED_TRACE ("reduction " + juce::String (tick));
        const auto expected = reduction.angleForGainReduction (tick);
        EXPECT_NEAR (printedAngleNear (layout.meter, expected, 4.0f), expected, 0.3f);
    }

    for (const auto tick : { -20.0f, -10.0f, -7.0f, -5.0f, -3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f })
    {
        SCOPED_TRACE ("VU " + juce::String (tick));
        const auto expected = output.angleForGainReduction (tick);
        EXPECT_NEAR (printedAngleNear (layout.outputMeter, expected, 2.5f), expected, 0.3f);
    }
}

TEST_F (Meters, RepaintsOnlyWhenWhatItShowsChanges)
{
    // The components own their cached images.
    auto& reductionRepaints = *new RepaintCounter();
    auto& outputRepaints = *new RepaintCounter();
    reduction.setCachedComponentImage (&reductionRepaints);
    output.setCachedComponentImage (&outputRepaints);

    const auto repaintsOf = [] (GainReductionMeter& meter, RepaintCounter& counter)
    {
        counter.count = 0;
        meter.advance (0.016f);
        return counter.count;
    };

    processor.outputMeterMode = vu;
    processor.outputRms = processor.inputRms = linearFromDb (-18.0f);
    settle (reduction);
    settle (output);

    EXPECT_EQ (repaintsOf (reduction, reductionRepaints), 0) << "nothing moved";
    EXPECT_EQ (repaintsOf (output, outputRepaints), 0) << "nothing moved";

    processor.limiterGainReduction = 3.0f;
    EXPECT_GT (repaintsOf (reduction, reductionRepaints), 0) << "the limiter needle moved";

    // The needle stays where it is, but the source word and the needle colour change.
    processor.outputMeterSource = sourceIn;
    EXPECT_GT (repaintsOf (output, outputRepaints), 0);
    EXPECT_EQ (repaintsOf (output, outputRepaints), 0);

    // A mode changed elsewhere (a restored state) shows at the next tick, the needle moving on from where it stood.
    const auto before = output.needleValue();
    processor.outputMeterMode = dbfs;
    processor.inputPeak = 0.0f;
    EXPECT_GT (repaintsOf (output, outputRepaints), 0);
    EXPECT_NEAR (output.needleValue(), before - 20.0f * 0.016f, 1.0e-4f);
}

TEST_F (Meters, TickMovesTheNeedlesOverTheTimeSinceTheLastTickButAtMostAQuarterSecond)
{
    processor.outputMeterMode = dbfs;
    processor.outputPeak = 1.0f;
    output.tick (0.016);
    ASSERT_FLOAT_EQ (output.needleValue(), 0.0f);
    processor.outputPeak = 0.0f;

    // The needle falls 20 dB a second from full scale.
    const struct
    {
        const char* tick;
        double elapsedSeconds;
        float needle;
    } ticks[] {
        { "after a stalled message thread: only a quarter second's fall", 0.4, -5.0f },
        { "a tenth of a second later", 0.1, -7.0f },
        { "one frame later", 0.016, -7.32f },
        { "at once", 0.0, -7.32f },
        { "from a clock that went back", -1.0, -7.32f },
    };

    for (const auto& t : ticks)
    {
        output.tick (t.elapsedSeconds);
        EXPECT_NEAR (output.needleValue(), t.needle, 1.0e-4f) << t.tick;
    }
}

TEST_F (Meters, ClickOnTheOutputMeterSwitchesVuAndDbfs)
{
    const auto face = layout.outputMeter.face - output.getPosition().toFloat();
    ASSERT_EQ (processor.outputMeterMode.load(), dbfs);

    click (output, face.getCentre());
    EXPECT_EQ (processor.outputMeterMode.load(), vu);
    EXPECT_FLOAT_EQ (output.needleValue(), -26.0f) << "the needle starts from the rest of the new scale";
    EXPECT_FLOAT_EQ (output.secondNeedleValue(), -26.0f);

    click (output, face.getCentre());
    EXPECT_EQ (processor.outputMeterMode.load(), dbfs);
    EXPECT_FLOAT_EQ (output.needleValue(), -46.0f);

    // A click and drag is not a click.
    pressAndRelease (output, face.getCentre(), face.getCentre() + juce::Point<float> (30.0f, 0.0f));
    EXPECT_EQ (processor.outputMeterMode.load(), dbfs);

    // The gain-reduction meter takes no clicks at all.
    click (reduction, (layout.meter.face - reduction.getPosition().toFloat()).getCentre());
    EXPECT_EQ (processor.outputMeterMode.load(), dbfs);
    EXPECT_FALSE (reduction.hitTest (juce::roundToInt (face.getCentreX()), juce::roundToInt (face.getCentreY())));

    // Only the face takes clicks, not the room left for the shadow.
    const auto inside = face.reduced (1.0f).toNearestInt();
    EXPECT_TRUE (output.hitTest (inside.getX(), inside.getY()));
    EXPECT_TRUE (output.hitTest (inside.getRight(), inside.getBottom()));
    EXPECT_FALSE (output.hitTest (inside.getX() - 3, inside.getCentreY()));
    EXPECT_FALSE (output.hitTest (inside.getCentreX(), inside.getBottom() + 3));
    EXPECT_FALSE (output.hitTest (10, 10));
}

TEST_F (Meters, DbfsModePaintsItsOwnDialOverThePrintedScale)
{
    const auto face = layout.outputMeter.face - output.getPosition().toFloat();
    const auto emptyFacePoint = juce::Point<float> (face.getX() + 40.0f, face.getCentreY());

    processor.outputMeterMode = vu;
    auto snapshot = output.createComponentSnapshot (output.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (averageAround (snapshot, emptyFacePoint, 1.0f).getAlpha(), 0) << "the VU scale is the printed one";

    processor.outputMeterMode = dbfs;
    snapshot = output.createComponentSnapshot (output.getLocalBounds(), true, 1.0f);
    const auto dial = averageAround (snapshot, emptyFacePoint, 1.0f);
    EXPECT_EQ (dial.getAlpha(), 255);
    EXPECT_GT (dial.getPerceivedBrightness(), 0.5f) << "cream paper";
    EXPECT_GT (dial.getRed(), dial.getBlue() + 40);
    EXPECT_EQ (snapshot.getPixelAt (5, 5).getAlpha(), 0) << "nothing outside the window while lit";

    // The red arc from -3 to 0 dBFS is the dial's own, at 95 units of 284 around the pivot.
    const auto k = face.getWidth() / 284.0f;
    const auto a = juce::degreesToRadians (output.angleForGainReduction (-1.0f));
    const auto pivot = layout.outputMeter.pivot - output.getPosition().toFloat();
    const auto onArc = juce::Point<float> (pivot.x + 95.0f * k * std::sin (a), pivot.y - 95.0f * k * std::cos (a));
    EXPECT_TRUE (isNear (averageAround (snapshot, onArc, 1.0f, 0), needleRed, 60)) << averageAround (snapshot, onArc, 1.0f, 0).toString();
}

TEST_F (Meters, DbfsDialPrintsLegibleNumbersAndWordsInTheSmallestWindow)
{
    // Pictured at four times the smallest window's 0.75 pixel per unit, for heights to a quarter pixel
    // there. Two needles apart leave only the printing common to both pictures.
    constexpr float oversampling = 4.0f, scale = 0.75f * oversampling;
    processor.outputMeterMode = dbfs;
    const auto pictureWithNeedleAt = [this] (float needleDbfs)
    {
        processor.outputPeak = linearFromDb (needleDbfs);
        output.advance (0.016f);
        EXPECT_NEAR (output.needleValue(), needleDbfs, 0.01f);
        return output.createComponentSnapshot (output.getLocalBounds(), true, scale);
    };
    const auto first = pictureWithNeedleAt (-25.0f), second = pictureWithNeedleAt (-9.0f);

    // The outer 2.5 units of the face are its rim, shaded by the glass.
    const auto face = layout.outputMeter.face - output.getPosition().toFloat();
    const auto area = (face.reduced (2.5f) * scale).getSmallestIntegerContainer();
    const auto reach = juce::roundToInt (6.0f * scale);
    auto printing = printingIn (first, area, reach);
    const auto alsoSecond = printingIn (second, area, reach);

    for (size_t i = 0; i < printing.size(); ++i)
        printing[i] = printing[i] && alsoSecond[i];

    // Left out: the hub, and the scale's arc and ticks from 86 dial units out.
    const auto k = face.getWidth() / 284.0f * scale;
    const auto pivot = (layout.outputMeter.pivot - output.getPosition().toFloat()) * scale;
    const auto pieces = printedPieces (printing, area, pivot, 10.0f * k, 85.0f * k);

    struct Printed
    {
        juce::String text;
        juce::Point<float> centre;
        float smallestPixels;
        juce::Rectangle<int> extent {};
    };

    std::vector<Printed> printed;
    const auto onDial = [&] (float radius, float dbfsValue)
    {
        const auto a = juce::degreesToRadians (output.angleForGainReduction (dbfsValue));
        return pivot + juce::Point<float> (radius * k * std::sin (a), -radius * k * std::cos (a));
    };

    for (const auto value : { -40, -30, -20, -12, -6, -3, 0 })
        printed.push_back ({ juce::String (value), onDial (74.0f, static_cast<float> (value)), 7.0f });

    const auto onFace = [&] (float x, float y)
    { return face.getPosition() * scale + juce::Point<float> (x * k, y * k); };
    printed.push_back ({ "OUTPUT", onFace (142.0f, 95.0f), 5.0f });
    printed.push_back ({ "dBFS", onFace (255.0f, 114.5f), 5.0f });
    printed.push_back ({ "OUT", onFace (28.0f, 114.5f), 5.0f });

    // Each piece belongs to the nearest printed number or word.
    for (const auto& piece : pieces)
    {
        auto nearest = printed.begin();

        for (auto it = printed.begin(); it != printed.end(); ++it)
            if (it->centre.getDistanceFrom (piece.toFloat().getCentre()) < nearest->centre.getDistanceFrom (piece.toFloat().getCentre()))
                nearest = it;

        nearest->extent = nearest->extent.isEmpty() ? piece : nearest->extent.getUnion (piece);
    }

    for (size_t i = 0; i < printed.size(); ++i)
    {
        const auto& p = printed[i];
        ASSERT_FALSE (p.extent.isEmpty()) << "\"" << p.text << "\" is not printed";
        EXPECT_GE (static_cast<float> (p.extent.getHeight()) / oversampling, p.smallestPixels) << "\"" << p.text << "\" at " << p.extent.toString();

        // Numbers closer than 1.5 pixels run together into one.
        for (size_t j = i + 1; j < printed.size(); ++j)
            EXPECT_FALSE (p.extent.expanded (juce::roundToInt (1.5f * oversampling)).intersects (printed[j].extent)) << "\"" << p.text << "\" meets \"" << printed[j].text << "\"";
    }
}

TEST_F (Meters, NeedlesAreDrawnAtTheirAnglesInTheirColours)
{
    const auto scale = 2.0f;
    const auto snapshotOf = [scale] (GainReductionMeter& meter)
    { return meter.createComponentSnapshot (meter.getLocalBounds(), true, scale); };

    processor.compressorGainReduction = 6.0f;
    processor.limiterGainReduction = 16.0f;
    settle (reduction);
    auto snapshot = snapshotOf (reduction);
    EXPECT_TRUE (isNear (averageAround (snapshot, needleTip (reduction, layout.meter, 6.0f), scale), needleRed, 30));
    EXPECT_TRUE (isNear (averageAround (snapshot, needleTip (reduction, layout.meter, 16.0f), scale), needleBlue, 30));
    EXPECT_EQ (averageAround (snapshot, needleTip (reduction, layout.meter, 11.0f), scale).getAlpha(), 0) << "nothing between the needles";

    processor.outputMeterMode = vu;
    processor.outputRms = processor.inputRms = linearFromDb (-18.0f);
    settle (output);
    snapshot = snapshotOf (output);
    EXPECT_TRUE (isNear (averageAround (snapshot, needleTip (output, layout.outputMeter, 0.0f), scale), needleRed, 30));

    // Showing the input, the needle turns blue.
    processor.outputMeterSource = sourceIn;
    output.advance (0.016f);
    snapshot = snapshotOf (output);
    EXPECT_TRUE (isNear (averageAround (snapshot, needleTip (output, layout.outputMeter, 0.0f), scale), needleBlue, 30));
}

TEST_F (Meters, BypassedMeterDimsAndCastsItsShadow)
{
    processor.outputMeterMode = vu;
    const auto face = layout.outputMeter.face - output.getPosition().toFloat();
    const auto window = layout.outputMeter.rect - output.getPosition().toFloat();
    const auto emptyFacePoint = juce::Point<float> (face.getX() + 40.0f, face.getCentreY());
    const auto besideWindow = juce::Point<float> (window.getRight() + 2.0f, window.getCentreY());

    auto snapshot = output.createComponentSnapshot (output.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (averageAround (snapshot, besideWindow, 1.0f).getAlpha(), 0);

    output.light = 0.0f;
    snapshot = output.createComponentSnapshot (output.getLocalBounds(), true, 1.0f);
    const auto cover = averageAround (snapshot, emptyFacePoint, 1.0f);
    EXPECT_NEAR (cover.getAlpha(), 0.68f * 255.0f, 2.0f);
    EXPECT_TRUE (isNear (cover, juce::Colour (0xff0d1013), 2)) << cover.toString();

    const auto shadow = averageAround (snapshot, besideWindow, 1.0f);
    EXPECT_GT (shadow.getAlpha(), 20);
    EXPECT_TRUE (isNear (shadow, juce::Colour (0xff2c3a45), 5)) << shadow.toString();
    EXPECT_EQ (averageAround (snapshot, window.getTopLeft() + juce::Point<float> (2.0f, 2.0f), 1.0f, 0).getAlpha(), 0)
        << "no shadow inside the window";

    output.light = 0.5f;
    snapshot = output.createComponentSnapshot (output.getLocalBounds(), true, 1.0f);
    EXPECT_NEAR (averageAround (snapshot, emptyFacePoint, 1.0f).getAlpha(), 0.34f * 255.0f, 2.0f);
}

namespace
{
/** The meter source control on its own, at the size the editor gives it. */
class MeterSource : public testing::Test
{
protected:
    MeterSource()
    {
        control.setBounds (991, 73, 130, 76);
        control.setVisible (true);
    }

    juce::Point<float> lampCentre() const { return { 65.0f, 50.0f }; }

    /** The horizontal ink extent of one colour in the row of the three words. */
    juce::Range<float> inkOf (juce::Colour colour)
    {
        const auto scale = 4.0f;
        const auto snapshot = control.createComponentSnapshot (control.getLocalBounds(), true, scale);
        auto left = 1.0e6f, right = -1.0f;

        for (int y = juce::roundToInt (13.0f * scale); y < juce::roundToInt (29.0f * scale); ++y)
            for (int x = 0; x < snapshot.getWidth(); ++x)
            {
                const auto c = snapshot.getPixelAt (x, y);

                if (c.getAlpha() > 200 && isNear (c, colour, 12))
                {
                    left = juce::jmin (left, static_cast<float> (x) / scale);
                    right = juce::jmax (right, static_cast<float> (x + 1) / scale);
                }
            }

        return right < 0.0f ? juce::Range<float>() : juce::Range<float> (left, right);
    }

    DruskStripAudioProcessor processor;
    DruskStripAudioProcessorEditor::MeterSourceButton control { processor };
};
} // namespace

TEST_F (MeterSource, ClickOnTheLampSwitchesTheOutputMeterBetweenOutputAndInput)
{
    EXPECT_EQ (control.getTitle(), "Output meter source");
    EXPECT_EQ (control.getTooltip(), "Output meter: OUT (after LEVEL) or IN (after the Input LEVEL)");
    EXPECT_EQ (control.innerButton.getTitle(), "Output meter shows the input");
    EXPECT_EQ (control.innerButton.getTooltip(), control.getTooltip());
    EXPECT_EQ (control.innerButton.getBounds(), control.getLocalBounds());
    EXPECT_EQ (control.innerButton.lampFace, juce::Rectangle<float> (51.0f, 36.0f, 28.0f, 28.0f));
    EXPECT_FALSE (control.innerButton.getToggleState());

    click (control.innerButton, lampCentre());
    EXPECT_EQ (processor.outputMeterSource.load(), sourceIn);
    EXPECT_TRUE (control.innerButton.getToggleState()) << "the lamp is lit while the meter shows the input";

    click (control.innerButton, lampCentre());
    EXPECT_EQ (processor.outputMeterSource.load(), sourceOut);
    EXPECT_FALSE (control.innerButton.getToggleState());

    // A press that is dragged off the lamp before its release is not a click.
    pressAndRelease (control.innerButton, lampCentre(), lampCentre() + juce::Point<float> (0.0f, 60.0f));
    EXPECT_EQ (processor.outputMeterSource.load(), sourceOut);
    EXPECT_FALSE (control.innerButton.getToggleState());
}

TEST_F (MeterSource, LightsTheWordOfTheCurrentSource)
{
    // OUT: "OUT" cream right of the middle, "IN" and the bar amber.
    auto cream = inkOf (litWord), amber = inkOf (printedInk);
    ASSERT_FALSE (cream.isEmpty());
    EXPECT_GT (cream.getStart(), 65.0f);
    EXPECT_LT (amber.getStart(), 65.0f);

    click (control.innerButton, lampCentre());
    cream = inkOf (litWord);
    amber = inkOf (printedInk);
    ASSERT_FALSE (cream.isEmpty());
    EXPECT_LT (cream.getEnd(), 65.0f) << "IN is lit";
    EXPECT_GT (amber.getEnd(), 65.0f) << "OUT is printed";

    // A source restored elsewhere shows in the words at the next repaint.
    processor.outputMeterSource = sourceOut;
    EXPECT_GT (inkOf (litWord).getStart(), 65.0f);
}

TEST_F (MeterSource, TheThreeWordsAreCentredAsOneGroup)
{
    // With OUT lit: IN and the bar are amber, OUT cream; the group's ink is centred on the control.
    const auto amber = inkOf (printedInk), cream = inkOf (litWord);
    const auto group = amber.getUnionWith (cream);
    EXPECT_NEAR (group.getStart() + group.getEnd(), 130.0f, 3.0f) << group.getStart() << " .. " << group.getEnd();

    // Five units on each side of the bar: the gap between IN's ink and OUT's ink holds the bar and both gaps.
    EXPECT_GT (cream.getStart() - amber.getEnd(), 5.0f);
}

TEST_F (MeterSource, ChoiceTravelsWithTheSavedState)
{
    click (control.innerButton, lampCentre());
    processor.outputMeterMode = vu;

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto text = juce::String::createStringFromData (static_cast<const char*> (state.getData()) + 8, static_cast<int> (state.getSize()) - 9);
    EXPECT_TRUE (text.contains ("outputMeterSource=\"IN\"")) << text;
    EXPECT_TRUE (text.contains ("outputMeter=\"VU\""));

    DruskStripAudioProcessor restored;
    ASSERT_EQ (restored.outputMeterSource.load(), sourceOut);
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.outputMeterSource.load(), sourceIn);
    EXPECT_EQ (restored.outputMeterMode.load(), vu);

    // A control opened on the restored instance starts with its lamp lit.
    DruskStripAudioProcessorEditor::MeterSourceButton reopened { restored };
    EXPECT_TRUE (reopened.innerButton.getToggleState());
}

TEST (MetersInTheEditor, SitInTheirWindowsWithTheSourceControlBetweenThem)
{
    DruskStripAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
    juce::Component* faceplate = nullptr;

    for (auto* child : editor->getChildren())
        if (dynamic_cast<DruskStripAudioProcessorEditor::Faceplate*> (child) != nullptr)
            faceplate = child;

    ASSERT_NE (faceplate, nullptr);
    std::vector<GainReductionMeter*> meters;
    DruskStripAudioProcessorEditor::MeterSourceButton* source = nullptr;

    for (auto* child : faceplate->getChildren())
    {
        if (auto* meter = dynamic_cast<GainReductionMeter*> (child))
            meters.push_back (meter);

        if (auto* found = dynamic_cast<DruskStripAudioProcessorEditor::MeterSourceButton*> (child))
            source = found;
    }

    ASSERT_EQ (meters.size(), 2u);
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (meters[0]->getBounds(), juce::Rectangle<int> (683, -19, 349, 204)) << "the gain-reduction meter first";
    EXPECT_EQ (meters[1]->getBounds(), juce::Rectangle<int> (1080, -19, 349, 204));
    EXPECT_EQ (source->getBounds(), juce::Rectangle<int> (991, 73, 130, 76));
    EXPECT_TRUE (meters[0]->isVisible() && meters[1]->isVisible() && source->isVisible());

    // Clicks on the output meter's face reach it; its shadow margin and the gain-reduction meter pass them on.
    EXPECT_EQ (faceplate->getComponentAt (juce::Point<int> (1254, 80)), meters[1]);
    EXPECT_NE (faceplate->getComponentAt (juce::Point<int> (1254, 160)), meters[1]);
    EXPECT_EQ (faceplate->getComponentAt (juce::Point<int> (857, 80)), faceplate);

    // The lamp sits centred in the gap, 36 units below the control's top.
    EXPECT_EQ (faceplate->getComponentAt (juce::Point<int> (1056, 123)), &source->innerButton);
}

namespace
{
/** Published values set by hand, with no processor behind them; each one distinct, so a needle that
    reads another value's place shows it. */
struct HandSetMeters
{
    std::atomic<float> compressorGainReduction { 6.0f };
    std::atomic<float> limiterGainReduction { 3.0f };
    std::atomic<float> inputRms { linearFromDb (-24.0f) };
    std::atomic<float> outputRms { linearFromDb (-16.0f) };
    std::atomic<float> inputPeak { linearFromDb (-12.0f) };
    std::atomic<float> outputPeak { linearFromDb (-6.0f) };
    MeterView::BandValues dynamicBandGain {};
    MeterView::BandValues dynamicBandLevel {};
    std::atomic<int> outputMeterSource { sourceOut };
    std::atomic<int> outputMeterMode { dbfs };

    MeterView view() const
    {
        return { compressorGainReduction, limiterGainReduction, inputRms, outputRms,
                 inputPeak, outputPeak, dynamicBandGain, dynamicBandLevel, outputMeterSource };
    }
};
} // namespace

TEST (MeterView, EachNeedleShowsItsOwnValueFromAViewSetByHand)
{
    const auto layout = FaceplateLayout::parse (faceplateResources::layoutText());
    const auto vuReference = layout.outputMeter.referenceDbfs;

    struct Case
    {
        const char* name;
        bool outputMeter;
        int mode, source;
        float needle, secondNeedle;
    };

    const Case cases[] = {
        { "reduction: compressor and limiter", false, dbfs, sourceOut, 6.0f, 3.0f },
        { "dBFS of the output peak", true, dbfs, sourceOut, -6.0f, -6.0f },
        { "dBFS of the input peak", true, dbfs, sourceIn, -12.0f, -12.0f },
        { "VU of the output", true, vu, sourceOut, -16.0f - vuReference, -16.0f - vuReference },
        { "VU of the input", true, vu, sourceIn, -24.0f - vuReference, -24.0f - vuReference },
    };

    for (const auto& c : cases)
    {
        HandSetMeters published;
        published.outputMeterMode = c.mode;
        published.outputMeterSource = c.source;
        GainReductionMeter meter { published.view(), published.outputMeterMode, c.outputMeter ? layout.outputMeter : layout.meter };
        meter.setTicking (false);

        for (int tick = 0; tick < 300; ++tick)
            meter.advance (0.016f);

        EXPECT_NEAR (meter.needleValue(), c.needle, 0.01f) << c.name;
        EXPECT_NEAR (meter.secondNeedleValue(), c.secondNeedle, 0.01f) << c.name;
    }

    HandSetMeters published;
    ReductionRing compressorRing, limitRing;
    limitRing.inverted = true;
    EXPECT_EQ (compressorRing.publishedReductionDb (published.view()), 6.0f);
    EXPECT_EQ (limitRing.publishedReductionDb (published.view()), 3.0f);
}

namespace
{
/** A meter fed by hand whose ticks run, beside a twin that is only ever advanced. No message loop
    turns here, so only the test's own ticks, with the times it gives them, move either. */
struct IdlingMeter
{
    IdlingMeter (const FaceplateLayout::Meter& record, int mode, int source)
    {
        published.outputMeterMode = mode;
        published.outputMeterSource = source;
        meter = std::make_unique<GainReductionMeter> (published.view(), published.outputMeterMode, record);
        twin = std::make_unique<GainReductionMeter> (published.view(), published.outputMeterMode, record);
        twin->setTicking (false);
        meter->setVisible (true);
        meter->setCachedComponentImage (repaints = new RepaintCounter());
    }

    /** The meter ticks `elapsedSeconds` after its last tick; the twin moves as far. */
    void tick (double elapsedSeconds)
    {
        meter->tick (elapsedSeconds);
        twin->advance (static_cast<float> (elapsedSeconds));
    }

    /** Both meters come to rest on the published values; then the meter ticks once. */
    void settle()
    {
        for (int tick = 0; tick < 400; ++tick)
        {
            meter->advance (0.016f);
            twin->advance (0.016f);
        }

        tick (0.016);
    }

    HandSetMeters published;
    std::unique_ptr<GainReductionMeter> meter, twin;
    RepaintCounter* repaints = nullptr; // owned by the meter
};
} // namespace

TEST (MeterTimer, TicksSlowlyWhileNothingItShowsMovesAndFastAgainAtTheFirstChange)
{
    const auto layout = FaceplateLayout::parse (faceplateResources::layoutText());

    struct Case
    {
        const char* change;
        bool outputMeter;
        int mode, source;
        std::function<void (HandSetMeters&)> apply;
    };

    const Case cases[] = {
        { "more compressor reduction", false, dbfs, sourceOut, [] (auto& p)
          { p.compressorGainReduction = 9.0f; } },
        { "less limiter reduction", false, dbfs, sourceOut, [] (auto& p)
          { p.limiterGainReduction = 1.0f; } },
        { "a higher peak", true, dbfs, sourceOut, [] (auto& p)
          { p.outputPeak = linearFromDb (-3.0f); } },
        { "a lower peak", true, dbfs, sourceOut, [] (auto& p)
          { p.outputPeak = linearFromDb (-9.0f); } },
        { "a louder output", true, vu, sourceOut, [] (auto& p)
          { p.outputRms = linearFromDb (-10.0f); } },
        { "the source switched to the input", true, vu, sourceOut, [] (auto& p)
          { p.outputMeterSource = sourceIn; } },
        { "the scale switched in a restored state", true, dbfs, sourceOut, [] (auto& p)
          { p.outputMeterMode = vu; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        IdlingMeter idling (c.outputMeter ? layout.outputMeter : layout.meter, c.mode, c.source);
        auto& meter = *idling.meter;
        ASSERT_EQ (meter.tickIntervalMs(), 16);

        idling.settle();
        EXPECT_EQ (meter.tickIntervalMs(), 100) << "nothing moves: it looks ten times a second";

        idling.repaints->count = 0;
        idling.tick (0.1);
        idling.tick (0.1);
        EXPECT_EQ (idling.repaints->count, 0);
        EXPECT_EQ (meter.tickIntervalMs(), 100);

        // The first change shows at the next tick, the needles moving as one 16 ms step moves them,
        // however long the slow tick was; from there the meter ticks every 16 ms again.
        c.apply (idling.published);
        meter.tick (0.1);
        idling.twin->advance (0.016f);
        EXPECT_GT (idling.repaints->count, 0);
        EXPECT_EQ (meter.tickIntervalMs(), 16);
        EXPECT_FLOAT_EQ (meter.needleValue(), idling.twin->needleValue());
        EXPECT_FLOAT_EQ (meter.secondNeedleValue(), idling.twin->secondNeedleValue());

        // Once the needles have arrived it slows down again.
        idling.settle();
        EXPECT_EQ (meter.tickIntervalMs(), 100);
    }
}

TEST (MeterTimer, KeepsTickingFastWhileANeedleIsStillOnItsWay)
{
    // A peak that has passed: the needle falls at 20 dB a second for over two seconds.
    const auto layout = FaceplateLayout::parse (faceplateResources::layoutText());
    IdlingMeter idling (layout.outputMeter, dbfs, sourceOut);
    auto& meter = *idling.meter;
    idling.published.outputPeak = 1.0f;
    idling.settle();
    idling.published.outputPeak = 0.0f;

    for (int tick = 0; tick < 100; ++tick)
    {
        meter.tick (0.016);
        ASSERT_EQ (meter.tickIntervalMs(), 16) << "still falling at tick " << tick << ", at " << meter.needleValue() << " dBFS";
    }

    // Ticks stopped from outside stay stopped, whatever a last tick finds.
    meter.setTicking (false);
    meter.tick (0.016);
    EXPECT_EQ (meter.tickIntervalMs(), 0);
}
