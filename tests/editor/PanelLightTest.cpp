/*
 * Checks how gain reduction and the panel light reach the screen. One group of tests drives a bare
 * ReductionRing by calling update with the processor's published values, then reads its level, its
 * repaint area or the pixels it draws. A second group ticks a whole editor by hand through
 * timerCallback, so fades and tick intervals can be checked step by step without waiting. The last
 * group puts the editor in a window and pumps real messages, to see timers stop while it is hidden
 * and the pointer and Option key change the tick rate.
 */
#include "editor/FaceplateKnob.h"
#include "editor/GainReductionMeter.h"
#include "editor/InButton.h"
#include "editor/MeterSourceButton.h"
#include "editor/PluginEditor.h"
#include "editor/ReductionRing.h"
#include "engine/processor/PluginProcessor.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScreenModel.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Share of the remaining way covered in one 33 ms tick while rising: e^(-3.333) is about 0.0357,
// so about 96.4 % is covered. The tests multiply by this instead of calling the ring's own code,
// so a changed time constant shows up as a failure.
constexpr float riseFactor = 0.96432966f; // 1 - e^(-33 ms / 9.9 ms)
// Share of the level left after one falling tick: e^(-0.2222) is about 0.80, so a fifth is lost
// per tick.
constexpr float fallKeep = 0.80073740f;   // e^(-33 ms / 148.5 ms)
constexpr float degrees = 0.017453292f;

// Parses the layout compiled into the binary, so the pixel positions tested follow the shipped
// layout and need no file on disk.
FaceplateLayout embeddedLayout()
{
    return FaceplateLayout::parse (juce::String::createStringFromData (BinaryData::layout_json, BinaryData::layout_jsonSize));
}

// Returns a reference into the layout passed in, so that layout must outlive every use of the
// result; a temporary would leave it dangling. Rings keep the address of such a knob.
const FaceplateLayout::Knob& knobFor (const FaceplateLayout& layout, const juce::String& param)
{
    for (const auto& knob : layout.knobs)
        if (knob.param == param)
            return knob;

    // Throwing ends the test with the parameter's name in the message, which a renamed or dropped
    // knob in the layout would otherwise hide.
    throw std::runtime_error ("no knob for " + param.toStdString());
}

// Takes the normalised 0 to 1 value, not dB: 0.5 on LIMIT means -6 dB, and switches use 0 and 1.
// The id must name an existing parameter, because the lookup result is used directly.
void setParameter (DruskStripAudioProcessor& processor, const juce::String& id, float normalised)
{
    processor.apvts.getParameter (id)->setValueNotifyingHost (normalised);
}

/** A point on the ring's circle at an angle in degrees, clockwise from straight up. */
juce::Point<int> onRing (const FaceplateLayout::Knob& knob, float angleDegrees)
{
    // 46.5 units is the ring's radius at scale 1. For THRESHOLD, with scale 0.76, it gives 35.34,
    // so angle 0 lands about 35 pixels above the knob's centre.
    const auto radius = 46.5f * knob.scale;
    return knob.centre.getPointOnCircumference (radius, angleDegrees * degrees).roundToInt();
}

/** The arc's bright blue: clearly above the track's own dim stroke. */
bool showsArc (const juce::Image& image, juce::Point<int> p)
{
    const auto c = image.getPixelAt (p.x, p.y);
    // All three limits must hold: alpha above 192, blue above 224 and green above 176. A false
    // result therefore means "no bright arc here" and can still be a pixel of the dim track; use
    // showsAnything to tell a track from an empty pixel.
    return c.getAlpha() > 0xc0 && c.getBlue() > 0xe0 && c.getGreen() > 0xb0;
}

// Works only on an image that started out fully transparent, since any paint at all counts,
// whether track or arc.
bool showsAnything (const juce::Image& image, juce::Point<int> p)
{
    return image.getPixelAt (p.x, p.y).getAlpha() > 0;
}

/** A ring fixture over the embedded layout's THRESHOLD and LIMIT knobs, fed by a real processor. */
class Rings : public testing::Test
{
protected:
    DruskStripAudioProcessor processor;
    // Rings built by this fixture point at knobs inside this object, so it has to stay alive and
    // unchanged while they are in use.
    FaceplateLayout layout = embeddedLayout();
    // The faceplate sits 54 pixels down in the editor. The repaint areas the tests expect are
    // nevertheless relative to the faceplate's own corner, so the 54 does not appear in them.
    const juce::Rectangle<int> faceplateBounds { 0, 54, 1600, 720 };

    // Leaves the ring's range at its default, which the cap test below pins at 20 dB.
    ReductionRing compressorRing()
    {
        ReductionRing ring;
        ring.layoutKnob = &knobFor (layout, "compressorThreshold");
        ring.enableParameter = processor.apvts.getParameter ("compressorOn");
        return ring;
    }

    ReductionRing limitRing()
    {
        ReductionRing ring;
        ring.layoutKnob = &knobFor (layout, "limit");
        ring.enableParameter = processor.apvts.getParameter ("limit");
        // LIMIT has no separate switch, so its own value serves as one, read the other way round:
        // the top of its range (1.0, 0 dB) means off and anything lower means on.
        ring.inverted = true;
        // The full sweep stands for 12 dB here, so the same reduction gives a longer arc than on
        // the compressor ring: 3 dB fills a quarter, where the compressor needs 5 dB.
        ring.maxDb = 12.0f;
        return ring;
    }

    // Runs enough ticks for the level to arrive from any start: 0.80 to the 200th power is far
    // below the tolerances used. The ring is changed in place, so callers also use this to bring
    // it to a known level before a test step.
    static float settle (ReductionRing& ring, const DruskStripAudioProcessor& p, float light = 1.0f)
    {
        for (int tick = 0; tick < 200; ++tick)
            ring.update (p.meterView(), light, { 0, 54, 1600, 720 });

        return ring.smoothed;
    }
};
} // namespace

TEST_F (Rings, TheTargetFollowsTheSwitchTheCapAndThePanelLight)
{
    // Turns dB into LIMIT's normalised value over its -12 to 0 dB range: -6 dB gives 0.5 and -0.1
    // dB gives about 0.992, just under the top where the ring goes off.
    const auto limitAt = [] (float db)
    { return (db + 12.0f) / 12.0f; };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    // Each row publishes both reductions, with differing values where it matters, so a ring that
    // read the wrong one would settle on a different number.
    const struct
    {
        bool limitRingUnderTest;
        float enableValue;
        float compressorDb, limiterDb, light;
        float expectedDb;
        bool expectedActive;
        const char* what;
    } cases[] {
        { false, 1.0f, 5.0f, 9.0f, 1.0f, 5.0f, true, "the compressor ring shows the compressor's reduction" },
        { false, 1.0f, 25.0f, 0.0f, 1.0f, 20.0f, true, "capped at 20 dB" },
        { false, 1.0f, -3.0f, 0.0f, 1.0f, 0.0f, true, "a negative reduction counts as none" },
        { false, 1.0f, nan, 0.0f, 1.0f, 0.0f, true, "a non-finite reduction counts as none" },
        { false, 1.0f, inf, 0.0f, 1.0f, 0.0f, true, "an infinite one too" },
        { false, 0.0f, 5.0f, 0.0f, 1.0f, 0.0f, false, "compressor off: nothing, whatever is published" },
        { false, 1.0f, 5.0f, 0.0f, 0.5f, 2.5f, true, "half the panel light, half the ring" },
        { true, limitAt (0.0f), 5.0f, 6.0f, 1.0f, 0.0f, false, "LIMIT at its top (0 dB) is off" },
        { true, limitAt (-0.1f), 5.0f, 6.0f, 1.0f, 6.0f, true, "LIMIT at -0.1 dB shows the limiter's reduction" },
        { true, limitAt (-6.0f), 0.0f, 15.0f, 1.0f, 12.0f, true, "capped at 12 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new ring for each row starts from zero, while the processor is shared by all rows.
        // That is why both published values and the ring's switch are set again every time.
        auto ring = c.limitRingUnderTest ? limitRing() : compressorRing();
        ring.enableParameter->setValueNotifyingHost (c.enableValue);
        processor.compressorGainReduction = c.compressorDb;
        processor.limiterGainReduction = c.limiterDb;

        // Settling has to come before the check of active, since update is what sets that flag.
        EXPECT_NEAR (settle (ring, processor, c.light), c.expectedDb, 1.0e-4f);
        EXPECT_EQ (ring.active, c.expectedActive);
    }
}

TEST_F (Rings, FastRiseAndSlowFallAtTheTick)
{
    auto ring = compressorRing();
    processor.compressorGainReduction = 5.0f;

    ring.update (processor.meterView(), 1.0f, faceplateBounds);
    // One tick from zero towards 5 dB gives about 4.82 dB.
    EXPECT_NEAR (ring.smoothed, 5.0f * riseFactor, 1.0e-4f);
    ring.update (processor.meterView(), 1.0f, faceplateBounds);
    // Each tick leaves 0.0357 of the gap, so two leave 0.0357 squared, about 0.0013, and the level
    // is about 4.994 dB.
    EXPECT_NEAR (ring.smoothed, 5.0f * (1.0f - (1.0f - riseFactor) * (1.0f - riseFactor)), 1.0e-4f);
    // 4.994 of 20 dB is 0.2497, against a final 0.25.
    EXPECT_GT (ring.smoothed / ring.maxDb, 0.2495f) << "the arc is up within two ticks";

    // The fall is measured from exactly 5 dB, so the small gap left after two rising ticks has to
    // be closed first.
    settle (ring, processor);
    processor.compressorGainReduction = 0.0f;

    for (int tick = 1; tick <= 15; ++tick)
    {
        ring.update (processor.meterView(), 1.0f, faceplateBounds);
        EXPECT_NEAR (ring.smoothed, 5.0f * std::pow (fallKeep, static_cast<float> (tick)), 1.0e-4f) << "tick " << tick;
    }

    // 15 ticks of 33 ms are 495 ms, and 5 dB times e^(-3.333) leaves about 0.18 dB.
    EXPECT_LT (ring.smoothed, 0.2f) << "about half a second to fall away";
}

TEST_F (Rings, RepaintsTheSquareAroundTheKnobOnlyWhenTheRingVisiblyChanges)
{
    auto ring = compressorRing();
    // The half side is 39.52, so the square runs from 755.46 to 834.50 across and 248.73 to 327.77
    // down. Rounded outwards to whole pixels that gives 755 to 835 and 248 to 328.
    const juce::Rectangle<int> thresholdSquare { 755, 248, 80, 80 }; // 104 x 0.76 units around (794.98, 288.25)

    // No reduction is published yet: turning active is enough to ask for a repaint, because the
    // track appears.
    EXPECT_EQ (ring.update (processor.meterView(), 1.0f, faceplateBounds), thresholdSquare) << "the ring turns on";
    EXPECT_TRUE (ring.update (processor.meterView(), 1.0f, faceplateBounds).isEmpty()) << "nothing changed";

    // Chosen so that one rising tick lands on 0.0198 dB, just under the 0.02 dB that triggers a
    // repaint.
    processor.compressorGainReduction = 0.02f / riseFactor * 0.99f;
    EXPECT_TRUE (ring.update (processor.meterView(), 1.0f, faceplateBounds).isEmpty()) << "a change of less than 0.02 dB";
    // The level must move even when no repaint is asked for; otherwise small changes would be lost
    // instead of adding up.
    EXPECT_GT (ring.smoothed, 0.0f) << "is still followed";

    processor.compressorGainReduction = 1.0f;
    EXPECT_EQ (ring.update (processor.meterView(), 1.0f, faceplateBounds), thresholdSquare);

    setParameter (processor, "compressorOn", 0.0f);
    EXPECT_EQ (ring.update (processor.meterView(), 1.0f, faceplateBounds), thresholdSquare) << "switching off";
    EXPECT_FALSE (ring.active);

    auto limit = limitRing();
    setParameter (processor, "limit", 0.5f);
    EXPECT_EQ (limit.update (processor.meterView(), 1.0f, faceplateBounds), juce::Rectangle<int> (1424, 390, 68, 68));

    // A knob at the faceplate's corner: the square is cut at the faceplate's edges.
    FaceplateLayout::Knob corner;
    // With scale 0.5 the half side is 26, so the uncut square spans x 1564 to 1616 and y -16 to
    // 36. Cutting it at 1600 and 0 leaves 36 by 36.
    corner.centre = { 1590.0f, 10.0f };
    corner.scale = 0.5f;
    auto cornerRing = compressorRing();
    cornerRing.layoutKnob = &corner;
    // The compressor was switched off above, so without this the new ring would stay inactive and
    // ask for no repaint.
    setParameter (processor, "compressorOn", 1.0f);
    EXPECT_EQ (cornerRing.update (processor.meterView(), 1.0f, faceplateBounds), juce::Rectangle<int> (1564, 0, 36, 36));
}

TEST_F (Rings, ARingIsRepaintedWhenItsArcGoesAndWhileItCreeps)
{
    for (const auto limitRingUnderTest : { false, true })
    {
        SCOPED_TRACE (limitRingUnderTest ? "limit ring" : "compressor ring");
        auto ring = limitRingUnderTest ? limitRing() : compressorRing();
        // A reference to the processor's own value, so assigning to it below publishes a new
        // reduction to the ring under test.
        auto& published = limitRingUnderTest ? processor.limiterGainReduction : processor.compressorGainReduction;
        setParameter (processor, "limit", limitRingUnderTest ? 0.5f : 1.0f);

        // Falling to rest, the last steps are below the repaint step while the arc is still drawn.
        published = 5.0f;
        settle (ring, processor);
        published = 0.0f;
        auto arcWasDrawn = true;

        for (int tick = 0; tick < 200 && arcWasDrawn; ++tick)
        {
            const auto area = ring.update (processor.meterView(), 1.0f, faceplateBounds);
            // The arc is drawn above 0.004 of the range: 0.08 dB on the compressor ring and 0.048
            // dB on the limit ring. Falling from 5 dB, the compressor ring crosses this at tick
            // 19, from 0.092 to 0.073 dB. That step of 0.018 dB is under the 0.02 dB repaint step,
            // so going by step size alone would leave a stale arc on screen.
            arcWasDrawn = ring.smoothed / ring.maxDb > 0.004f;

            if (! arcWasDrawn)
            {
                EXPECT_FALSE (area.isEmpty()) << "the tick the arc goes, at tick " << tick;
            }
        }

        // Makes sure the loop ended because the arc went and not because the ticks ran out, in
        // which case the check inside it would not have run.
        EXPECT_FALSE (arcWasDrawn);

        // Creeping up by less than the repaint step each tick still moves the arc on screen.
        published = 1.0f;
        settle (ring, processor);
        int repaints = 0;

        for (int tick = 0; tick < 100; ++tick)
        {
            // Rises 0.01 dB per tick, from 1 to 2 dB. Compared with the previous tick, no step
            // would reach 0.02 dB; compared with the level last painted, the steps add up and a
            // repaint comes every few ticks.
            published = 1.0f + 0.01f * static_cast<float> (tick + 1);
            repaints += ring.update (processor.meterView(), 1.0f, faceplateBounds).isEmpty() ? 0 : 1;
        }

        // 1 dB at one repaint per 0.03 dB makes about 33; 30 leaves room for the lag at the start.
        EXPECT_GE (repaints, 30) << "a repaint at least every 0.03 dB of the 1 dB crept";
    }
}

TEST_F (Rings, ARingWithoutItsKnobOrSwitchIsNeitherUpdatedNorDrawn)
{
    processor.compressorGainReduction = 5.0f;

    auto noKnob = compressorRing();
    noKnob.layoutKnob = nullptr;
    auto noSwitch = compressorRing();
    noSwitch.enableParameter = nullptr;

    // 5 dB is published, so a ring that went on without its knob or switch would show a level
    // above zero.
    for (auto* ring : { &noKnob, &noSwitch })
    {
        EXPECT_TRUE (ring->update (processor.meterView(), 1.0f, faceplateBounds).isEmpty());
        EXPECT_EQ (ring->smoothed, 0.0f);
        EXPECT_FALSE (ring->active);
    }

    juce::Image image (juce::Image::ARGB, 1600, 720, true);
    juce::Graphics g (image);
    // Forced on because update left it off: an inactive ring might draw nothing anyway, and the
    // blank image should be down to the missing knob.
    noKnob.active = true;
    noKnob.paint (g);
    EXPECT_FALSE (showsAnything (image, onRing (knobFor (layout, "compressorThreshold"), 0.0f)));
}

TEST_F (Rings, TheArcGrowsBackFromTheEndOfThePrintedSweep)
{
    const auto& knob = knobFor (layout, "compressorThreshold");

    // Draws straight through KnobRing with a given fraction, so neither smoothing nor the
    // processor plays a part in the angles checked.
    const auto render = [&knob] (float fraction)
    {
        juce::Image image (juce::Image::ARGB, 1600, 720, true);
        juce::Graphics g (image);
        KnobRing::paintReduction (g, knob, fraction);
        return image;
    };

    // A quarter of the sweep: from +67.5 to +135 degrees.
    const auto quarter = render (0.25f);
    EXPECT_TRUE (showsArc (quarter, onRing (knob, 72.0f)));
    EXPECT_TRUE (showsArc (quarter, onRing (knob, 100.0f)));
    EXPECT_TRUE (showsArc (quarter, onRing (knob, 130.0f)));
    EXPECT_FALSE (showsArc (quarter, onRing (knob, 60.0f)));
    EXPECT_FALSE (showsArc (quarter, onRing (knob, 145.0f)));
    EXPECT_TRUE (showsAnything (quarter, onRing (knob, 0.0f))) << "the track goes all round";
    EXPECT_TRUE (showsAnything (quarter, onRing (knob, 180.0f)));

    const auto full = render (1.0f);
    EXPECT_TRUE (showsArc (full, onRing (knob, -130.0f)));
    EXPECT_TRUE (showsArc (full, onRing (knob, 0.0f)));
    EXPECT_FALSE (showsArc (full, onRing (knob, 180.0f))) << "the gap under the knob stays dark";
    // -145 degrees lies just beyond the start of the sweep, where a fraction above 1 would run on
    // into the gap if it were not capped. Comparing with the full drawing works whatever the
    // track's colour is there.
    EXPECT_EQ (render (1.7f).getPixelAt (onRing (knob, -145.0f).x, onRing (knob, -145.0f).y),
               full.getPixelAt (onRing (knob, -145.0f).x, onRing (knob, -145.0f).y))
        << "more than the full reduction draws the full sweep";

    // 0.04 of 12 dB is 0.0033, under the 0.004 below which the arc is left out.
    const auto tiny = render (0.04f / 12.0f);
    EXPECT_TRUE (showsAnything (tiny, onRing (knob, 0.0f))) << "the track shows";
    EXPECT_FALSE (showsArc (tiny, onRing (knob, 134.0f))) << "but not an arc of 0.04 dB of 12";

    juce::Image shortArc (juce::Image::ARGB, 1600, 720, true);
    {
        juce::Graphics g (shortArc);
        // Called without the track, so any pixel found would belong to the arc itself. The start
        // angle is 135 degrees in radians less 0.009, which leaves an arc shorter than the 0.01
        // limit.
        KnobRing::paintArc (g, knob.centre, knob.scale, 2.3561945f - 0.009f);
    }
    EXPECT_FALSE (showsAnything (shortArc, onRing (knob, 135.0f))) << "an arc under 0.01 radians is not drawn";
}

namespace
{
// The interval while something is still moving; riseFactor and fallKeep are worked out for this
// step length.
constexpr int fastTickMs = 33;
constexpr int restingTickMs = 100;

/** What the editor's tick shows: the rings under the widgets, the panel light handed out and the
    scale each knob shows. */
struct Shown
{
    juce::Image underlay;
    std::vector<float> lights;
    std::vector<int> scales;

    // Compares the short lists first and goes through the pixels only when those agree. The loops
    // use this image's size, so both snapshots must be equally large, as they are when made by
    // EditorTick::shown.
    bool operator== (const Shown& other) const
    {
        if (lights != other.lights || scales != other.scales)
            return false;

        for (int y = 0; y < underlay.getHeight(); ++y)
            for (int x = 0; x < underlay.getWidth(); ++x)
                if (underlay.getPixelAt (x, y) != other.underlay.getPixelAt (x, y))
                    return false;

        return true;
    }
};

class EditorTick : public testing::Test
{
protected:
    DruskStripAudioProcessor processor;
    // Declared after the processor so that it is destroyed before it. The cast gives null if the
    // processor returns another kind of editor, which the first test asserts against.
    std::unique_ptr<DruskStripAudioProcessorEditor> editor { dynamic_cast<DruskStripAudioProcessorEditor*> (processor.createEditor()) };
    FaceplateLayout layout = embeddedLayout();

    // Looked up afresh on each call, so it stays right after a test replaces the editor.
    DruskStripAudioProcessorEditor::Faceplate& faceplate() { return guiTests::faceplateOf (*editor); }

    template<typename WidgetType>
    std::vector<WidgetType*> widgets()
    {
        return guiTests::childrenOfType<WidgetType> (faceplate());
    }

    /** Every light the panel hands out: the IN lamps, both meters and the meter source lamp. */
    std::vector<float> lights()
    {
        std::vector<float> all;

        for (auto* button : widgets<InButton>())
            all.push_back (button->light);

        for (auto* meter : widgets<GainReductionMeter>())
            all.push_back (meter->light);

        for (auto* control : widgets<DruskStripAudioProcessorEditor::MeterSourceButton>())
            all.push_back (control->innerButton.light);

        return all;
    }

    void expectLight (float expected, const std::string& when)
    {
        // Collected before comparing so that the count can be checked first: with an empty or
        // short list, the loop below would pass without having looked at every light. Eight are
        // five IN lamps, two meters and one source lamp.
        const auto all = lights();
        ASSERT_EQ (all.size(), 8u);

        for (const auto light : all)
            EXPECT_NEAR (light, expected, 1.0e-5f) << when;
    }

    // Draws only the layer beneath the widgets, into a new transparent image of the faceplate's
    // size, so onRing's coordinates apply unchanged and earlier snapshots are not painted over.
    juce::Image underlay()
    {
        juce::Image image (juce::Image::ARGB, 1600, 720, true);
        juce::Graphics g (image);
        faceplate().underlay (g);
        return image;
    }

    // Calls the timer's callback directly, so no time passes and no messages are handled. A tick
    // counts as one step whatever interval the editor has asked for.
    void tick (int count)
    {
        for (int i = 0; i < count; ++i)
            editor->timerCallback();
    }

    Shown shown()
    {
        std::vector<int> scales;

        for (auto* knob : widgets<FaceplateKnob>())
            scales.push_back (knob->shownMode);

        return { underlay(), lights(), scales };
    }
};
} // namespace

TEST_F (EditorTick, BypassFadesThePanelLightOutAndBackIn)
{
    ASSERT_NE (editor, nullptr);
    expectLight (1.0f, "lit at construction");

    setParameter (processor, "masterBypass", 1.0f);
    auto expected = 1.0f;

    // 0.7 to the 12th is about 0.0138, still above 0.01; the 13th step would give 0.0097 and snaps
    // to 0.
    for (int i = 1; i <= 13; ++i)
    {
        tick (1);
        // 30 % of the remaining way per tick, snapping once within 0.01.
        expected *= 0.7f;
        expectLight (i < 13 ? expected : 0.0f, "fading out, tick " + std::to_string (i));
    }

    EXPECT_GT (std::pow (0.7f, 12.0f), 0.01f) << "the 12th tick is still above the snap";
    tick (5);
    expectLight (0.0f, "stays dark");

    setParameter (processor, "masterBypass", 0.0f);
    tick (1);
    // The same rule towards 1: 30 % of the whole way in the first tick, about 0.986 after the
    // 12th, and full light at the 13th.
    expectLight (0.3f, "first tick back");
    tick (11);
    EXPECT_LT (lights().front(), 1.0f);
    tick (1);
    expectLight (1.0f, "back at full light at the 13th tick");
}

TEST_F (EditorTick, ANewEditorOnABypassedProcessorOpensDarkWithoutAFade)
{
    setParameter (processor, "masterBypass", 1.0f);
    // The new editor is built before reset deletes the old one, so both exist for a moment. Bypass
    // is set earlier, since the point is what the constructor picks up.
    editor.reset (dynamic_cast<DruskStripAudioProcessorEditor*> (processor.createEditor()));
    expectLight (0.0f, "at construction");
    tick (3);
    expectLight (0.0f, "and after some ticks");
}

TEST_F (EditorTick, TheMeterSourceLampFollowsASourceRestoredElsewhere)
{
    auto controls = widgets<DruskStripAudioProcessorEditor::MeterSourceButton>();
    ASSERT_EQ (controls.size(), 1u);
    auto& lamp = controls.front()->innerButton;
    EXPECT_FALSE (lamp.getToggleState());

    // A host restores a state that shows the input while the editor is open.
    juce::MemoryBlock state;
    {
        DruskStripAudioProcessor other;
        other.outputMeterSource = 1;
        other.getStateInformation (state);
    }
    // Changes the source without a click on the button, so the lamp can learn of it only from the
    // next tick.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_EQ (processor.outputMeterSource.load(), 1);

    tick (1);
    EXPECT_TRUE (lamp.getToggleState()) << "lit at the next tick, as the words are";

    processor.outputMeterSource = 0;
    tick (1);
    EXPECT_FALSE (lamp.getToggleState());
}

TEST_F (EditorTick, TheRingsAndTheDynamicBandsDrawUnderTheWidgets)
{
    const auto& threshold = knobFor (layout, "compressorThreshold");
    const auto& limit = knobFor (layout, "limit");
    const auto& lowGain = knobFor (layout, "lowGain");

    processor.compressorGainReduction = 5.0f;
    processor.limiterGainReduction = 3.0f;
    // One tick brings 5 dB to 4.82 and two to 4.99, which puts the arc's start at about 67.6
    // degrees, near its final 67.5.
    tick (2);

    auto image = underlay();
    EXPECT_TRUE (showsArc (image, onRing (threshold, 100.0f))) << "5 dB: a quarter of the sweep within two ticks";
    EXPECT_FALSE (showsArc (image, onRing (threshold, 60.0f)));
    // 3 dB is published for the limiter all the same; LIMIT at its top keeps the ring off.
    EXPECT_FALSE (showsAnything (image, onRing (limit, 0.0f))) << "LIMIT at 0 dB: no ring";
    EXPECT_FALSE (showsAnything (image, onRing (lowGain, 0.0f))) << "static band: no ring";

    setParameter (processor, "limit", 0.5f);
    setParameter (processor, "lowDynamic", 1.0f);
    // Entry 0 is the low band. A cut is published as a negative gain, and 6 of 12 dB fill half the
    // sweep, so the arc starts at 135 - 135 = 0 degrees.
    processor.dynamicBandGain[0] = -6.0f;
    tick (2);

    image = underlay();
    EXPECT_TRUE (showsArc (image, onRing (limit, 80.0f))) << "3 dB of 12: from +67.5 degrees";
    EXPECT_FALSE (showsArc (image, onRing (limit, 60.0f)));
    EXPECT_TRUE (showsArc (image, onRing (lowGain, 0.0f))) << "6 dB of 12: from straight up";
    EXPECT_FALSE (showsArc (image, onRing (lowGain, -10.0f)));

    setParameter (processor, "compressorOn", 0.0f);
    // One tick is enough here because switching off takes the ring away at once, while a falling
    // reduction would need many ticks.
    tick (1);
    EXPECT_FALSE (showsAnything (underlay(), onRing (threshold, 0.0f))) << "compressor off: neither track nor arc at the next paint";
}

TEST_F (EditorTick, BypassFadesTheRingsWithTheLight)
{
    const auto& threshold = knobFor (layout, "compressorThreshold");
    processor.compressorGainReduction = 20.0f;
    tick (10);
    EXPECT_TRUE (showsArc (underlay(), onRing (threshold, -120.0f))) << "full reduction: the whole sweep";

    setParameter (processor, "masterBypass", 1.0f);
    // The light reaches 0 after 13 ticks. Even if the ring were still at 20 dB then, 27 more
    // falling ticks would leave 20 x e^(-6), about 0.05 dB, which is below the 0.08 dB where the
    // arc goes.
    tick (40);
    const auto image = underlay();
    EXPECT_FALSE (showsArc (image, onRing (threshold, 0.0f))) << "the arc has faded away with the light";
    EXPECT_TRUE (showsAnything (image, onRing (threshold, 0.0f))) << "the ring itself is still on";
}

TEST_F (EditorTick, RestsWhileNothingItDrivesMovesAndTicksFastFromTheFirstChangeUntilAllHasArrived)
{
    // prepare sets up the state to rest in and apply makes the one change under test. moves tells
    // whether anything is still on its way after the first tick; a ring's track coming on is
    // complete in that tick, while reductions and the light approach their targets gradually.
    const struct
    {
        const char* change;
        std::function<void (DruskStripAudioProcessor&)> prepare, apply;
        bool moves;
    } cases[] {
        { "the compressor reduces", [] (auto&) {}, [] (auto& p)
          { p.compressorGainReduction = 5.0f; },
          true },
        { "the compressor lets go", [] (auto& p)
          { p.compressorGainReduction = 5.0f; },
          [] (auto& p)
          { p.compressorGainReduction = 0.0f; },
          true },
        // Shown at once, with nothing to move on to.
        { "LIMIT turned down: its ring comes on", [] (auto&) {}, [] (auto& p)
          { setParameter (p, "limit", 0.5f); },
          false },
        { "the limiter reduces", [] (auto& p)
          { setParameter (p, "limit", 0.5f); },
          [] (auto& p)
          { p.limiterGainReduction = 3.0f; },
          true },
        { "a band made dynamic", [] (auto&) {}, [] (auto& p)
          { setParameter (p, "highMidDynamic", 1.0f); },
          false },
        { "a dynamic band cuts", [] (auto& p)
          { setParameter (p, "lowDynamic", 1.0f); },
          [] (auto& p)
          { p.dynamicBandGain[0] = -6.0f; },
          true },
        { "bypassed", [] (auto&) {}, [] (auto& p)
          { setParameter (p, "masterBypass", 1.0f); },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        // The processor and editor carry over from case to case, so everything a case can change
        // goes back to rest first. LIMIT rests at 1.0, its off position, and the other three at 0.
        processor.compressorGainReduction = 0.0f;
        processor.limiterGainReduction = 0.0f;
        processor.dynamicBandGain[0] = 0.0f;

        for (const auto* id : { "limit", "masterBypass", "lowDynamic", "highMidDynamic" })
            setParameter (processor, id, std::string (id) == "limit" ? 1.0f : 0.0f);

        c.prepare (processor);
        tick (200);
        ASSERT_EQ (editor->tickIntervalMs(), restingTickMs) << "nothing moves: it looks ten times a second";

        // Taken after the editor has come to rest, so the three ticks that follow show that
        // resting ticks change nothing, and the first tick after apply can be compared with it.
        const auto before = shown();
        tick (3);
        EXPECT_TRUE (shown() == before) << "resting ticks draw nothing";
        EXPECT_EQ (editor->tickIntervalMs(), restingTickMs);

        // The first tick after the change draws it and, when it goes on moving, ticks fast from there.
        c.apply (processor);
        tick (1);
        EXPECT_FALSE (shown() == before) << "drawn at the first tick";
        EXPECT_EQ (editor->tickIntervalMs(), c.moves ? fastTickMs : restingTickMs);

        auto ticks = 1;

        // The limit of 200 ends the loop if the editor stays on the fast tick; the check after it
        // then fails instead of the test hanging.
        while (editor->tickIntervalMs() == fastTickMs && ticks < 200)
        {
            tick (1);
            ++ticks;
        }

        EXPECT_EQ (editor->tickIntervalMs(), restingTickMs) << "rests again once everything has arrived, after " << ticks << " ticks";
        const auto arrived = shown();
        tick (3);
        EXPECT_TRUE (shown() == arrived) << "nothing moved on after it came to rest";
    }
}

TEST_F (EditorTick, AFadeFromRestMovesAtTheFastTickStepByStepAsBefore)
{
    tick (5);
    ASSERT_EQ (editor->tickIntervalMs(), restingTickMs);

    setParameter (processor, "masterBypass", 1.0f);
    auto expected = 1.0f;

    for (int i = 1; i <= 13; ++i)
    {
        tick (1);
        expected *= 0.7f;
        expectLight (i < 13 ? expected : 0.0f, "fading out, tick " + std::to_string (i));
        // The 13th tick is the one that snaps to 0. Nothing is left to move then, so that same
        // tick already goes back to the resting interval.
        EXPECT_EQ (editor->tickIntervalMs(), i < 13 ? fastTickMs : restingTickMs) << "tick " << i;
    }
}

namespace
{
/** A window that shows the editor and then stops showing it, as a user's minimising or a host's hiding does. */
struct Concealment
{
    const char* how;
    /** Puts the editor on a screen; what it returns keeps it there. */
    std::function<std::shared_ptr<void> (juce::Component& editor)> show;
    // Called with true to take the editor out of sight and with false to bring it back, on the
    // same window both times.
    std::function<void (juce::Component& editor, bool concealed)> conceal;
};
} // namespace

TEST (EditorTimers, MetersAndRingsRestWhileTheWindowIsNotShowingAndGoOnWhenItShowsAgain)
{
    guiTests::tolerateBareXServer();
    const auto layout = embeddedLayout();
    const auto& threshold = knobFor (layout, "compressorThreshold");

    const auto hideWindow = [] (juce::Component& editor, bool concealed)
    { editor.setVisible (! concealed); };

    const Concealment cases[] = {
        { "a window of the X server, hidden", [] (juce::Component& editor)
          {
              EXPECT_TRUE (guiTests::showOnScreen (editor));
              // The pointer's deleter does not delete the editor, which the test owns; it only
              // takes the window off the desktop when the case ends.
              return std::shared_ptr<void> (&editor, [] (juce::Component* window)
                                            { window->removeFromDesktop(); });
          },
          hideWindow },
        { "a window on a model screen, hidden", [] (juce::Component& editor)
          { return std::shared_ptr<void> (std::make_shared<ScreenModel> (editor)); },
          hideWindow },
        // A bare X server has no window manager to minimise a window, so the model screen does.
        { "a window on a model screen, minimised", [] (juce::Component& editor)
          { return std::shared_ptr<void> (std::make_shared<ScreenModel> (editor)); },
          [] (juce::Component& editor, bool concealed)
          { editor.getPeer()->setMinimised (concealed); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        DruskStripAudioProcessor processor;
        // Dropped before createEditor, so the editor is built without it.
        processor.sharedUpdateCheck->check.reset();
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
        editor->setTopLeftPosition (0, 0);
        // Declared after the editor so that it is released first: its deleter or screen model
        // still works on the editor at that moment.
        const auto onScreen = c.show (*editor);
        auto& faceplate = guiTests::faceplateOf (*editor);
        const auto meters = guiTests::childrenOfType<GainReductionMeter> (faceplate);
        ASSERT_EQ (meters.size(), 2u);

        // An interval above 0 counts as ticking, and both meters must have one.
        const auto metersTick = [&meters]
        { return meters[0]->tickIntervalMs() > 0 && meters[1]->tickIntervalMs() > 0; };
        // Asks the faceplate to draw into an image even while the window is hidden, so it shows
        // where the ring's level stands and not what is on screen. At 100 degrees the arc is
        // present once the 5 dB quarter has built up.
        const auto thresholdArc = [&faceplate, &threshold]
        {
            juce::Image image (juce::Image::ARGB, 1600, 720, true);
            juce::Graphics g (image);
            faceplate.underlay (g);
            return showsArc (image, onRing (threshold, 100.0f));
        };

        EXPECT_TRUE (guiTests::pumpUntil (metersTick, guiTests::hangGuardMs)) << "the meters tick while the editor shows";

        c.conceal (*editor, true);
        EXPECT_TRUE (guiTests::pumpUntil ([&]
                                          { return ! metersTick(); },
                                          guiTests::hangGuardMs))
            << "the meters stop ticking once the editor no longer shows";

        // Nobody sees the rings: they stay as they were.
        processor.compressorGainReduction = 5.0f;
        // Long enough for about three resting ticks, so a timer that still drove the rings would
        // have brought the arc up by now.
        guiTests::pumpMessages (300);
        EXPECT_FALSE (thresholdArc());
        EXPECT_FALSE (metersTick());

        c.conceal (*editor, false);
        EXPECT_TRUE (guiTests::pumpUntil ([&]
                                          { return metersTick() && thresholdArc(); },
                                          guiTests::hangGuardMs))
            << "meters and rings go on once the editor shows again";
    }
}

TEST (EditorTimers, OnScreenTheTickRestsAndThePointerOnADynamicBandsKnobKeepsItLookingForOption)
{
    guiTests::tolerateBareXServer();
    const auto layout = embeddedLayout();
    const auto& threshold = knobFor (layout, "compressorThreshold");
    DruskStripAudioProcessor processor;
    processor.sharedUpdateCheck->check.reset();
    std::unique_ptr<juce::AudioProcessorEditor> created { processor.createEditor() };
    // The reference cast throws if the editor is of another type; created keeps the ownership.
    auto& editor = dynamic_cast<DruskStripAudioProcessorEditor&> (*created);
    editor.setTopLeftPosition (0, 0);
    ASSERT_TRUE (guiTests::showOnScreen (editor));
    auto& faceplate = guiTests::faceplateOf (editor);
    // A point 100 pixels beyond the editor's bottom right corner. The pointer starts there, since
    // over a knob it could keep the tick fast from the beginning.
    const auto away = editor.getScreenBounds().getBottomRight().translated (100, 100);
    ASSERT_TRUE (guiTests::movePointerTo (away));

    // Waits up to five seconds for the interval and returns false if it does not come, so callers
    // get a failed expectation instead of a hang.
    const auto tickIs = [&editor] (int intervalMs)
    {
        return guiTests::pumpUntil ([&]
                                    { return editor.tickIntervalMs() == intervalMs; },
                                    5000);
    };
    const auto thresholdArc = [&faceplate, &threshold]
    {
        juce::Image image (juce::Image::ARGB, 1600, 720, true);
        juce::Graphics g (image);
        faceplate.underlay (g);
        return showsArc (image, onRing (threshold, 100.0f));
    };

    EXPECT_TRUE (tickIs (restingTickMs)) << "nothing moves: the tick rests";

    // The resting tick still sees the compressor start, and the ring moves at the fast tick from there.
    processor.compressorGainReduction = 5.0f;
    EXPECT_TRUE (guiTests::pumpUntil (thresholdArc, 5000));
    EXPECT_TRUE (tickIs (restingTickMs)) << "the ring has arrived";

    FaceplateKnob* lowGain = nullptr;

    for (auto* knob : guiTests::childrenOfType<FaceplateKnob> (faceplate))
        if (knob->getName() == "lowGain")
            lowGain = knob;

    ASSERT_NE (lowGain, nullptr);
    const auto overLowGain = [lowGain]
    {
        // The layout's centre is in faceplate coordinates, so the knob's position is taken off to
        // get a point inside the knob before converting to the screen. The move arrives through
        // the message loop, hence the wait until the knob itself reports the pointer.
        return guiTests::movePointerTo (lowGain->localPointToGlobal (lowGain->layoutKnob.centre - lowGain->getPosition().toFloat()).roundToInt()) && guiTests::pumpUntil ([lowGain]
                                                                                                                                                                          { return lowGain->isMouseOver (true); },
                                                                                                                                                                          5000);
    };

    // Over a static band's knob Option changes nothing, so nothing needs looking for.
    ASSERT_TRUE (overLowGain());
    EXPECT_TRUE (tickIs (restingTickMs)) << "the pointer stays on a static band's knob";

    // Moved away before the band becomes dynamic, so that coming back later is a new arrival on a
    // dynamic band's knob.
    ASSERT_TRUE (guiTests::movePointerTo (away));
    setParameter (processor, "lowDynamic", 1.0f);
    EXPECT_TRUE (guiTests::pumpUntil ([lowGain]
                                      { return lowGain->shownMode == 1; },
                                      5000));
    EXPECT_TRUE (tickIs (restingTickMs));

    // The pointer's arrival on a dynamic band's knob brings the fast tick at once, and the tick sees
    // Option pressed over the resting pointer, which reaches no window.
    ASSERT_TRUE (overLowGain());
    // Read without any waiting, since the arrival itself must bring the fast tick; a resting tick
    // noticing it later would be too slow.
    EXPECT_EQ (editor.tickIntervalMs(), fastTickMs);
    {
        // The key is held for as long as this object lives; the end of the block lets it go, and
        // the wait that follows expects the dynamic scale to return.
        const guiTests::HeldKey alt (guiTests::HeldKey::leftAlt);
        ASSERT_TRUE (alt.isHeld());
        EXPECT_TRUE (guiTests::pumpUntil ([lowGain]
                                          { return lowGain->shownMode == -1; },
                                          5000))
            << "the gain scale shows while Option is held";
        // About nine fast ticks with nothing moving, which would be time enough to fall back to
        // rest if the pointer were not keeping the tick fast.
        guiTests::pumpMessages (300);
        EXPECT_EQ (editor.tickIntervalMs(), fastTickMs) << "it keeps looking while the pointer stays";
    }
    EXPECT_TRUE (guiTests::pumpUntil ([lowGain]
                                      { return lowGain->shownMode == 1; },
                                      5000));

    ASSERT_TRUE (guiTests::movePointerTo (away));
    EXPECT_TRUE (tickIs (restingTickMs)) << "the pointer gone, the tick rests again";

    // Takes the window down while the editor and processor are both still alive.
    editor.removeFromDesktop();
}
