/*
 * Drives faceplate knobs with hand-made mouse, wheel and key events, then checks the parameter,
 * the host gestures around the change, or the painted pixels. KnobInput tests mostly work on the
 * knobs of a whole editor: they set a start value, call a knob's handlers directly and read the
 * parameter back. KnobPainting tests build single knobs with plain coloured art and measure
 * snapshots of them. Expected gesture counts and event lists are per case, so the setup before an
 * action has to leave the recorder empty. Positions are normalised from 0 to 1 over a sweep of
 * -135 to +135 degrees.
 */
#include "KnobTestSupport.h"

#include "editor/FaceplateResources.h"

#include <cmath>

using namespace guiTests;
using namespace knobTests;

namespace
{
using KnobInput = EditorWithKnobs;

/** The fraction of the sweep at which a label printed evenly around a knob sits. */
float evenFraction (int index, int count)
{
    // The first label gives 0 and the last 1, hence count - 1: label 2 of 9 sits at 2 / 8 = 0.25,
    // which on a scale from -12 to +12 dB is -6 dB. The count must be at least 2, or this divides
    // by zero.
    return static_cast<float> (index) / static_cast<float> (count - 1);
}
} // namespace

TEST_F (KnobInput, EveryLayoutKnobIsBuiltAndBoundToItsParameter)
{
    const auto layout = FaceplateLayout::parse (faceplateResources::layoutText());
    // Stops the test here on a wrong count, because the loop below would pass without checking
    // anything if the layout came back empty.
    ASSERT_EQ (layout.knobs.size(), 31u);

    for (const auto& entry : layout.knobs)
    {
        SCOPED_TRACE (entry.param);
        auto& k = knob (entry.param);
        auto& p = parameter (entry.param);

        // The slider works in the parameter's real units while the parameter reports 0 to 1, so
        // both the current and the default value are converted before comparing.
        EXPECT_NEAR (k.getValue(), p.convertFrom0to1 (p.getValue()), 1.0e-4);
        EXPECT_NEAR (k.getDoubleClickReturnValue(), p.convertFrom0to1 (p.getDefaultValue()), 1.0e-4);
        EXPECT_TRUE (k.getWantsKeyboardFocus());
        EXPECT_EQ (k.getTitle(), p.getName (64));
        // The grip covers a square of three hit radii around the centre and every printed value.
        EXPECT_TRUE (k.getBounds().toFloat().contains (juce::Rectangle<float> (3.0f * entry.hitRadius, 3.0f * entry.hitRadius).withCentre (entry.centre)));

        // The margin of 9 units leaves room for presses just beside the print: the click test
        // below presses 7 units to the right of a label, and a component gets no presses outside
        // its own bounds.
        for (const auto& label : entry.labels)
            EXPECT_TRUE (k.getBounds().toFloat().contains (label.expanded (9.0f)));
    }
}

// One drag made of several moves. Each step is an increment from the previous position, with
// positive y meaning up, unlike component coordinates where y grows downwards.
struct DragCase
{
    const char* param;
    float startNormalised;
    std::vector<juce::Point<float>> rightUpSteps;
    bool fine;
    float expectedNormalised;
};

TEST_F (KnobInput, DragTurnsTheKnobByTheDistanceMovedRightAndUp)
{
    // In the clamped case, 400 units up would run far past the end, so the value stops at 1.0, and
    // 22 units back take 22 / 220 = 0.1 off that, giving 0.9. If the overshoot were remembered,
    // the small move back would leave the knob stuck at 1.0.
    const std::vector<DragCase> cases {
        { "lowCut", 0.0f, { { 0, 55 }, { 0, 55 } }, false, 0.5f },   // 220 units for the whole sweep
        { "lowCut", 0.0f, { { 30, 25 }, { 25, 30 } }, false, 0.5f }, // right and up add up
        { "lowCut", 0.5f, { { -55, 0 } }, false, 0.25f },            // left turns it down
        { "lowCut", 0.0f, { { 0, 110 } }, true, 0.1f },              // Shift: 1100 units
        { "lowCut", 0.5f, { { 0, 400 }, { 0, -22 } }, false, 0.9f }, // clamped at the top, back at once
        { "highCut", 0.0f, { { 0, -110 } }, false, 0.5f },           // printed reversed: down raises the value
        { "inputGain", 0.5f, { { 0, 55 } }, false, 0.75f },          // 0 dB to +6 dB
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.param) + " from " + juce::String (c.startNormalised));
        setNormalised (c.param, c.startNormalised);
        drag (knob (c.param), c.rightUpSteps, c.fine ? juce::ModifierKeys::shiftModifier : 0);

        EXPECT_NEAR (normalised (c.param), c.expectedNormalised, 1.0e-3);
        // However many moves a drag has, the host must see a single gesture around them.
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
    }
}

// The label is an index into the knob's printed values in layout order, which for a reversed knob
// runs from the top of the range to the bottom.
struct PrintedValueCase
{
    const char* param;
    int label;
    float expectedNormalised;
};

TEST_F (KnobInput, ClickOnAPrintedValueJumpsToItAndStartsNoDrag)
{
    // The compressor ratio case turns a printed angle into a position: -32.77 degrees lies 102.23
    // degrees after the start of the 270 degree sweep, so about 0.379. Even spacing would give a
    // different number, which is why evenFraction is not used for it.
    const std::vector<PrintedValueCase> cases {
        { "inputGain", 2, evenFraction (2, 9) }, // -6 dB
        { "inputGain", 8, 1.0f },                // +12 dB
        { "tapeType", 3, 1.0f },                 // 30 IPS
        { "highCut", 0, 1.0f },                  // printed reversed: the first value is the top
        { "highCut", 6, 0.0f },
        { "compressorRatio", 1, (-32.77f + 135.0f) / 270.0f }, // unevenly printed values keep their angles
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.param) + " label " + juce::String (c.label));
        // The start value of 0.5 differs from every expected result, so a click that did nothing
        // could not pass.
        setNormalised (c.param, 0.5f);
        auto& k = knob (c.param);
        const auto label = k.layoutKnob.labels[c.label];

        // A press just beside the printed value still counts as a click on it.
        const auto press = local (k, { label.getRight() + 7.0f, label.getCentreY() });
        // Calling mouseDown directly skips hit testing, so whether a real press here would reach
        // the knob has to be asserted separately.
        ASSERT_TRUE (k.hitTest (juce::roundToInt (press.x), juce::roundToInt (press.y)));
        k.mouseDown (mouseAt (k, press));
        // Read between press and move, because the jump has to happen on the press itself. The 60
        // units upwards that follow would turn a knob at 0.25 to about 0.52 if the press had also
        // started a drag.
        const auto afterClick = normalised (c.param);
        k.mouseDrag (mouseAt (k, press.translated (0.0f, -60.0f)));
        k.mouseUp (mouseAt (k, press.translated (0.0f, -60.0f), {}));

        EXPECT_NEAR (afterClick, c.expectedNormalised, 0.01f);
        EXPECT_FLOAT_EQ (normalised (c.param), afterClick);
        // The jump is a complete gesture even though moves follow it: the ignored drag must
        // neither open a second one nor leave the first open.
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
    }
}

TEST_F (KnobInput, OnlyTheCapAndThePrintedValuesTakeClicks)
{
    auto& k = knob ("inputGain");
    const auto centre = capCentre (k);
    // The two outer offsets below bracket the edge of the grip between 1.44 and 1.47 hit radii,
    // just inside the 1.5 that the knob's bounds guarantee on each side.
    const auto hitRadius = k.layoutKnob.hitRadius;

    struct Case
    {
        juce::Point<float> offset;
        bool hit;
    };

    // Straight down there is no printed value: the grip circle alone decides.
    const std::vector<Case> cases { { { 0, 0 }, true },
                                    { { 0, 1.44f * hitRadius }, true },
                                    { { 0, 1.47f * hitRadius }, false } };

    for (const auto& c : cases)
    {
        // The hit test takes whole numbers, so rounding can shift the tested point by up to half a
        // unit on each axis.
        const auto p = centre + c.offset;
        EXPECT_EQ (k.hitTest (juce::roundToInt (p.x), juce::roundToInt (p.y)), c.hit) << c.offset.toString();
    }

    // Over a printed value the pointer shows that a click jumps there.
    k.mouseMove (mouseAt (k, local (k, k.layoutKnob.labels[3].getCentre()), {}));
    // The pointer is moved onto the print first and back to the cap afterwards, so the second
    // check also proves that the hand cursor is taken away again.
    EXPECT_TRUE (k.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    k.mouseMove (mouseAt (k, centre, {}));
    EXPECT_TRUE (k.getMouseCursor() == juce::MouseCursor::NormalCursor);
}

// One wheel case, with the number of notches given per axis and per event. The event is sent as
// often as steps says, and the expected value is the one after the last.
struct WheelCase
{
    const char* param;
    float startNormalised;
    float notchesX, notchesY;
    bool reversedWheel;
    bool fine;
    int steps;
    float expectedNormalised;
};

TEST_F (KnobInput, WheelNotchTurnsThreePercentOfTheSweep)
{
    // A notch is 0.03 of the sweep, so three down from 0.5 give 0.41. When the sideways part is
    // the larger it alone counts: 2 notches right give 0.5 - 0.06 = 0.44. Ten fine steps on the
    // input gain add 0.06 of 24 dB, or 1.44 dB, which lands on 1.4; rounding after each step would
    // reach only 1.0 dB.
    const std::vector<WheelCase> cases {
        { "lowCut", 0.0f, 0.0f, 1.0f, false, false, 1, 0.03f },
        { "lowCut", 0.5f, 0.0f, -1.0f, false, false, 3, 0.41f },
        { "lowCut", 0.5f, 2.0f, 1.0f, false, false, 1, 0.44f }, // a mostly sideways wheel: right turns it down
        { "lowCut", 0.5f, 0.0f, 1.0f, true, false, 1, 0.47f },  // the wheel says its direction is reversed
        { "lowCut", 0.99f, 0.0f, 1.0f, false, false, 1, 1.0f },
        { "highCut", 0.0f, 0.0f, -1.0f, false, false, 1, 0.03f }, // printed reversed
        { "lowCut", 0.5f, 0.0f, 1.0f, false, true, 1, 0.506f },   // Shift: a fifth of a notch's turn
        // Fine steps accumulate although each one is smaller than the parameter's 0.1 dB step.
        { "inputGain", 0.5f, 0.0f, 1.0f, false, true, 10, (1.4f + 12.0f) / 24.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.param) + " " + juce::String (c.notchesX) + "/" + juce::String (c.notchesY) + (c.fine ? " fine" : ""));
        setNormalised (c.param, c.startNormalised);
        auto& k = knob (c.param);
        const auto mods = c.fine ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();

        for (int i = 0; i < c.steps; ++i)
            k.mouseWheelMove (mouseAt (k, capCentre (k), mods), wheelOf (c.notchesX * linuxWheelNotch, c.notchesY * linuxWheelNotch, c.reversedWheel));

        EXPECT_NEAR (normalised (c.param), c.expectedNormalised, 1.0e-3);
        // A wheel has no press or release to bracket its turns, so each event has to open and
        // close a gesture of its own.
        EXPECT_EQ (gestures.begins, c.steps);
        EXPECT_EQ (gestures.ends, c.steps);
    }

    // An EQ gain knob turns 0.7 dB a notch.
    setNormalised ("lowGain", 0.5f);
    knob ("lowGain").mouseWheelMove (mouseAt (knob ("lowGain"), capCentre (knob ("lowGain")), {}), wheelOf (0.0f, linuxWheelNotch));
    // Compared in decibels rather than as a normalised position, since the amount per notch is
    // what a user reads on the scale.
    EXPECT_NEAR (value ("lowGain"), 0.7f, 1.0e-4);
}

TEST_F (KnobInput, WheelStartsFromWhereTheHostMovedTheParameter)
{
    auto& k = knob ("lowCut");
    setNormalised ("lowCut", 0.2f);
    k.mouseWheelMove (mouseAt (k, capCentre (k), {}), wheelOf (0.0f, linuxWheelNotch));
    EXPECT_NEAR (normalised ("lowCut"), 0.23f, 1.0e-4);

    // This change comes from outside the knob, after a notch has left it at 0.23. A wheel position
    // remembered from that notch would give 0.26 next instead of 0.73, so the remainder kept for
    // fine steps must not outlive such a change.
    setNormalised ("lowCut", 0.7f);
    k.mouseWheelMove (mouseAt (k, capCentre (k), {}), wheelOf (0.0f, linuxWheelNotch));
    EXPECT_NEAR (normalised ("lowCut"), 0.73f, 1.0e-4);
}

TEST_F (KnobInput, ArrowKeysStepTheParameter)
{
    struct Case
    {
        const char* param;
        float startNormalised;
        int keyCode;
        bool shift;
        float expectedNormalised;
    };

    // An arrow key moves 0.02 of the range and Shift makes that a fifth, so left with Shift from
    // 0.5 gives 0.496. Steps that would pass either end stop there. For highCut, up raises the
    // value, although dragging up lowers it.
    const std::vector<Case> cases {
        { "lowCut", 0.5f, juce::KeyPress::upKey, false, 0.52f },
        { "lowCut", 0.5f, juce::KeyPress::rightKey, false, 0.52f },
        { "lowCut", 0.5f, juce::KeyPress::downKey, false, 0.48f },
        { "lowCut", 0.5f, juce::KeyPress::leftKey, true, 0.496f },
        { "lowCut", 0.99f, juce::KeyPress::upKey, false, 1.0f },
        { "lowCut", 0.01f, juce::KeyPress::downKey, false, 0.0f },
        { "highCut", 0.5f, juce::KeyPress::upKey, false, 0.52f }, // the printed direction plays no part
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.param) + " key " + juce::String (c.keyCode));
        setNormalised (c.param, c.startNormalised);
        const juce::KeyPress key (c.keyCode, c.shift ? juce::ModifierKeys::shiftModifier : 0, 0);

        EXPECT_TRUE (knob (c.param).keyPressed (key));
        EXPECT_NEAR (normalised (c.param), c.expectedNormalised, 1.0e-4);
        EXPECT_EQ (gestures.begins, 1);
    }

    setNormalised ("lowCut", 0.5f);
    // A key the knob has no use for must be reported as unused, so that JUCE can offer it to the
    // parent components, and it must not touch the value.
    EXPECT_FALSE (knob ("lowCut").keyPressed (juce::KeyPress ('a')));
    EXPECT_FLOAT_EQ (normalised ("lowCut"), 0.5f);
}

TEST_F (KnobInput, ArrowKeysMoveAFewStepParameterOneStepEvenWithShift)
{
    // This knob is built by hand with empty images, as key handling needs no art. It is bound to
    // the editor's real parameter, so the results can be read the usual way.
    FaceplateLayout::Knob entry;
    entry.param = "transientPosition";
    entry.centre = { 100.0f, 100.0f };
    entry.hitRadius = 20.0f;
    FaceplateKnob k (entry, parameter ("transientPosition"), {}, {}, {}, 2.0f);

    setNormalised ("transientPosition", 1.0f);
    // One step spans the whole range here, from 1.0 to 0.0. The usual 0.02, or 0.004 with Shift,
    // would be rounded back to where it started and the key would seem dead.
    k.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_FLOAT_EQ (normalised ("transientPosition"), 0.0f);
    k.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_FLOAT_EQ (normalised ("transientPosition"), 1.0f);
}

TEST_F (KnobInput, DoubleClickReturnsToTheDefault)
{
    auto& frequency = knob ("lowFreq");
    // Starts at the far end so that returning to the default of 2.0 is a visible change.
    setNormalised ("lowFreq", 1.0f);
    frequency.mouseDoubleClick (mouseAt (frequency, capCentre (frequency), juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FLOAT_EQ (value ("lowFreq"), 2.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (KnobInput, OptionClickResetsOnReleaseAndOptionDragTurnsFromTheCurrentValueInOneGesture)
{
    // One press with the option keys held. Empty upSteps mean a click without movement, and
    // expectedEvents lists everything the host hears, in order.
    struct Case
    {
        const char* param;
        bool dynamicBand;
        std::vector<float> upSteps;
        juce::StringArray expectedEvents;
    };

    // From 0.75; 22 units up turn a tenth of the sweep. The host hears one gesture around every change.
    const std::vector<Case> cases {
        { "inputGain", false, {}, { "begin inputGain", "inputGain = 0.500", "end inputGain" } },
        { "inputGain", false, { 22.0f }, { "begin inputGain", "inputGain = 0.850", "end inputGain" } },
        { "inputGain", false, { 11.0f, 11.0f }, { "begin inputGain", "inputGain = 0.800", "inputGain = 0.850", "end inputGain" } },
        { "lowGain", true, {}, { "begin lowGain", "lowGain = 0.500", "end lowGain" } },
        { "lowGain", true, { 22.0f }, { "begin lowGain", "lowGain = 0.850", "end lowGain" } },
    };

    // The cast is to a reference, so an editor of another type throws and fails the test instead
    // of yielding a null pointer.
    auto& strip = dynamic_cast<DruskStripAudioProcessorEditor&> (*editor);

    // Ctrl+Shift stands in for Alt, which most Linux window managers keep for themselves: neither a
    // Ctrl-click (the band switch) nor a Shift-drag (fine) then.
    for (const auto& [optionName, option] : optionKeys)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.param) + " moved " + juce::String (static_cast<int> (c.upSteps.size())) + " with " + optionName);
            // Written for static cases too, because the cases run once per option key and an
            // inputGain case follows a dynamic lowGain one. The editor is updated after the write
            // so that the knob meets the press in the right band mode.
            parameter ("lowDynamic").setValueNotifyingHost (c.dynamicBand ? 1.0f : 0.0f);
            strip.updateDynamicBand (0);
            // A marker value: with the band dynamic, the same knob can also stand for the
            // threshold, and the check at the end proves that the option press acted on the gain
            // alone.
            setNormalised ("lowDynamicThreshold", 0.5f);
            setNormalised (c.param, 0.75f);
            auto& k = knob (c.param);
            const auto press = capCentre (k);
            // The button counts as held during the press and the moves but not on release, where
            // only the option keys remain.
            const auto held = option.withFlags (juce::ModifierKeys::leftButtonModifier);
            auto position = press;

            k.mouseDown (mouseAt (k, press, held));
            EXPECT_FLOAT_EQ (normalised (c.param), 0.75f); // nothing changes before it is known whether the press moves

            for (auto up : c.upSteps)
            {
                // Moving up means a smaller y. The press point is kept apart, since each event
                // carries both the current position and where the press began.
                position.y -= up;
                k.mouseDrag (mouseEvent (k, position, press, true, held));
            }

            k.mouseUp (mouseEvent (k, position, press, position != press, option));

            // Comparing the joined text checks the order, the number of changes and the values at
            // once. A drag of two 11 unit moves must show 0.800 and then 0.850, with no reset to
            // 0.500 in between.
            EXPECT_EQ (gestures.events.joinIntoString (", "), c.expectedEvents.joinIntoString (", "));
            EXPECT_FLOAT_EQ (normalised ("lowDynamicThreshold"), 0.5f);
            EXPECT_EQ (normalised ("lowDynamic") > 0.5f, c.dynamicBand) << "the band stays as it was";
        }
}

TEST_F (KnobInput, ClosingTheEditorDuringADragEndsTheHostGesture)
{
    auto& k = knob ("inputGain");
    setNormalised ("inputGain", 0.5f);

    k.mouseDown (mouseAt (k, capCentre (k)));
    k.mouseDrag (mouseEvent (k, capCentre (k).translated (0.0f, -22.0f), capCentre (k), true));
    EXPECT_EQ (gestures.begins, 1);
    // Destroys the knob in the middle of the drag, with no mouse up sent. From here on k refers to
    // a dead object, so only the recorder may be used. A gesture left open would make the host
    // believe the control is still being held.
    editor.reset();

    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (gestures.events.joinIntoString (", "), "begin inputGain, inputGain = 0.600, end inputGain");
}

TEST_F (KnobInput, ValuePopupShowsTheValueTextAboveTheKnobWhileDragging)
{
    auto& k = knob ("lowFreq");
    // Searches the faceplate's children afresh on each call and counts only visible bubbles, so a
    // hidden one that is kept for later does not matter.
    const auto bubbles = [this]
    {
        std::vector<juce::BubbleComponent*> found;

        for (auto* child : faceplate().getChildren())
            if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (child); bubble != nullptr && bubble->isVisible())
                found.push_back (bubble);

        return found;
    };

    EXPECT_TRUE (bubbles().empty());
    k.mouseDown (mouseAt (k, capCentre (k)));
    // 220 units are a full sweep, so the knob ends at its maximum whatever value it started from,
    // and the text below is known.
    k.mouseDrag (mouseAt (k, capCentre (k).translated (0.0f, -220.0f)));

    const auto shown = bubbles();
    ASSERT_EQ (shown.size(), 1u);
    // Smaller y is higher up, so the middle of the bubble must lie no lower than the top edge of
    // the knob.
    EXPECT_LE (shown[0]->getBounds().getCentreY(), k.getY());
    EXPECT_EQ (k.getTextFromValue (k.getValue()), "100 Hz");

    const auto font = editor->getLookAndFeel().getSliderPopupFont (k);
    EXPECT_FLOAT_EQ (font.getHeight(), 19.0f);
    EXPECT_EQ (font.getTypefaceName(), "Archivo Narrow");

    k.mouseUp (mouseAt (k, capCentre (k).translated (0.0f, -220.0f), {}));
    // No messages are pumped after the release, so the bubble has to vanish within mouseUp itself.
    EXPECT_TRUE (bubbles().empty());
}

TEST_F (KnobInput, ValuePopupOfARestingPointerShowsTheValueAndGoesByItself)
{
    tolerateBareXServer();
    editor->setTopLeftPosition (0, 0);
    // This test moves the real pointer instead of calling handlers, which needs the editor on
    // screen: global coordinates mean nothing before that.
    ASSERT_TRUE (showOnScreen (*editor));
    auto& k = knob ("inputGain");
    setNormalised ("inputGain", 0.75f);

    // Looked up anew on every poll rather than held as a pointer, because the popup may come and
    // go while messages run. Null means that none is visible.
    const auto shownPopup = [this]() -> KnobValuePopup*
    {
        for (auto* popup : childrenOfType<KnobValuePopup> (faceplate()))
            if (popup->isVisible())
                return popup;

        return nullptr;
    };

    ASSERT_TRUE (movePointerTo (k.localPointToGlobal (capCentre (k)).roundToInt()));
    ASSERT_TRUE (pumpUntil ([&]
                            { return shownPopup() != nullptr; },
                            2000));
    // A position of 0.75 is -12 + 0.75 * 24 = 6.0 dB. No messages run between the wait and these
    // lines, so the popup found by the wait is still there to be read.
    EXPECT_EQ (shownPopup()->getText(), "6.0");
    EXPECT_LE (shownPopup()->getBounds().getBottom(), k.getBounds().getCentreY()) << "above the knob";

    // The pointer stays where it is: the popup goes by itself, after a second and a half.
    EXPECT_TRUE (pumpUntil ([&]
                            { return shownPopup() == nullptr; },
                            10000));
    editor->removeFromDesktop();
}

TEST_F (KnobInput, LitValueFollowsTheKnobOnTheFaceplate)
{
    auto& k = knob ("inputGain");
    // Averages the brightness over one label's area. The snapshot is taken of the faceplate rather
    // than the knob, so it shows the value as the user sees it, with everything painted there.
    const auto brightness = [this, &k] (int label)
    {
        const auto area = k.layoutKnob.labels[label].getSmallestIntegerContainer();
        const auto image = faceplate().createComponentSnapshot (area, true, 2.0f);
        float sum = 0.0f;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getPerceivedBrightness();

        return sum / static_cast<float> (image.getWidth() * image.getHeight());
    };

    setNormalised ("inputGain", 0.0f);
    // Each label is compared with itself, lit against dark, so differences in the shape of the
    // digits cancel out. Position 0.0 belongs to label 0 and 0.5 to label 4, the middle of nine.
    // Both readings must be taken before the knob moves.
    const auto firstLit = brightness (0), middleDark = brightness (4);
    setNormalised ("inputGain", 0.5f);
    const auto firstDark = brightness (0), middleLit = brightness (4);

    EXPECT_GT (firstLit, firstDark + 0.05f);
    EXPECT_GT (middleLit, middleDark + 0.05f);
}

namespace
{
/** A knob of its own with drawn test art, so that the painting can be measured. */
class KnobPainting : public testing::Test
{
protected:
    static constexpr float artScale = 2.0f;

    static juce::Image solid (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        // The temporary Graphics ends with this statement, so the fill is finished before the
        // image is returned.
        juce::Graphics (image).fillAll (colour);
        return image;
    }

    /** A transparent cap with a red pointer at its top, 80 pixels wide. */
    static juce::Image pointerCap()
    {
        juce::Image image (juce::Image::ARGB, 80, 80, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::red);
        // The dot's centre is at (40, 8), straight above the cap's centre at (40, 40), so an
        // unturned cap measures as 0 degrees.
        g.fillEllipse (37.0f, 5.0f, 6.0f, 6.0f);
        return image;
    }

    // Describes a knob centred at (100, 100) whose labels lie 45 units to its left and right.
    // Those angles are (-90 + 135) / 270 = 1/6 and 5/6 of the sweep. The alternate scale has a
    // label straight up instead of on the left, plus one patch centred at (70, 134), which the
    // patch test samples.
    static FaceplateLayout::Knob twoLabelKnob (bool reversed)
    {
        FaceplateLayout::Knob entry;
        entry.param = "lowCut";
        entry.centre = { 100.0f, 100.0f };
        entry.scale = 2.0f;
        entry.hitRadius = 30.0f;
        entry.reversed = reversed;
        // One printed value at -90 degrees and one at +90 degrees.
        entry.labels.add (juce::Rectangle<float> (10.0f, 6.0f).withCentre ({ 55.0f, 100.0f }));
        entry.labels.add (juce::Rectangle<float> (10.0f, 6.0f).withCentre ({ 145.0f, 100.0f }));

        FaceplateLayout::Knob::Alternate alternate;
        alternate.param = "lowDynamicThreshold";
        alternate.labels.add (juce::Rectangle<float> (10.0f, 6.0f).withCentre ({ 100.0f, 55.0f }));
        alternate.labels.add (juce::Rectangle<float> (10.0f, 6.0f).withCentre ({ 145.0f, 100.0f }));
        alternate.patches.add ({ 60.0f, 130.0f, 20.0f, 8.0f });
        entry.alternates[0] = alternate;
        return entry;
    }

    std::unique_ptr<FaceplateKnob> makeKnob (bool reversed, juce::Image cap, juce::Image lit)
    {
        auto k = std::make_unique<FaceplateKnob> (twoLabelKnob (reversed), parameter(), cap, juce::Image(), lit, artScale);
        // Replaces the parameter's own range, so that tests can hand setValue a position from 0 to
        // 1 directly.
        k->setRange (0.0, 1.0);
        return k;
    }

    juce::RangedAudioParameter& parameter() { return *processor.apvts.getParameter ("lowCut"); }

    // At scale 1 a pixel is one component unit, so a layout point minus the knob's position can be
    // used as a pixel position.
    static juce::Image snapshot (FaceplateKnob& k) { return k.createComponentSnapshot (k.getLocalBounds(), true, 1.0f); }

    /** Angle of the red pointer around the cap centre, clockwise from straight up, in degrees. */
    static float pointerAngleDegrees (FaceplateKnob& k)
    {
        const auto image = snapshot (k);
        const auto centre = k.layoutKnob.centre - k.getPosition().toFloat();
        float sumX = 0.0f, sumY = 0.0f, count = 0.0f;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);

                if (c.getRed() > 150 && c.getGreen() < 80 && c.getBlue() < 80)
                {
                    // Sums pixel centres, hence the half, so that the average is the middle of the
                    // pointer dot even when its edge is blurred by rotation.
                    sumX += static_cast<float> (x) + 0.5f;
                    sumY += static_cast<float> (y) + 0.5f;
                    count += 1.0f;
                }
            }

        // No red pixel means that no pointer was drawn. NaN makes every EXPECT_NEAR fail, whereas
        // 0 would pass for a cap pointing straight up.
        if (count == 0.0f)
            return std::numeric_limits<float>::quiet_NaN();

        // The arguments are swapped and y is negated compared with the usual atan2 order, which
        // puts 0 at the top and counts clockwise: a dot straight to the right gives 90. The jump
        // at 180 degrees lies outside the sweep.
        return juce::radiansToDegrees (std::atan2 (sumX / count - centre.x, -(sumY / count - centre.y)));
    }

    static bool isGreenAt (const juce::Image& image, juce::Point<float> p)
    {
        const auto c = image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
        return c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60;
    }

    // As a fixture member it outlives the knobs, which are locals of the test bodies and refer to
    // its parameters.
    DruskStripAudioProcessor processor;
};
} // namespace

TEST_F (KnobPainting, CapTurnsWithThePositionOverTheSweep)
{
    struct Case
    {
        bool reversed;
        double proportion;
        float expectedDegrees;
    };

    // The angle is -135 + 270 * proportion, so 0.75 gives 67.5. A reversed knob mirrors this: 135
    // - 270 * 0.25 is 67.5 as well.
    const std::vector<Case> cases { { false, 0.0, -135.0f }, { false, 0.5, 0.0f }, { false, 0.75, 67.5f }, { false, 1.0, 135.0f }, { true, 0.0, 135.0f }, { true, 0.25, 67.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.proportion) + (c.reversed ? " reversed" : ""));
        auto k = makeKnob (c.reversed, pointerCap(), {});
        k->setValue (c.proportion, juce::dontSendNotification);
        EXPECT_NEAR (pointerAngleDegrees (*k), c.expectedDegrees, 2.0f);
    }
}

TEST_F (KnobPainting, CapShowsTheAlternateValueWhileItsScaleIsShown)
{
    auto k = makeKnob (false, pointerCap(), {});
    auto& threshold = *processor.apvts.getParameter ("lowDynamicThreshold");
    threshold.setValueNotifyingHost (0.25f);
    // The knob's own value is put at the far end, 135 degrees, while the threshold at 0.25 belongs
    // at -67.5, so the two readings cannot be confused.
    k->setValue (1.0, juce::dontSendNotification);
    k->alternateParameter = &threshold;
    k->alternateActive = true;
    k->shownMode = 1;
    EXPECT_NEAR (pointerAngleDegrees (*k), -67.5f, 2.0f);

    // Option over the knob shows the gain scale again, and the cap with it.
    k->shownMode = -1;
    EXPECT_NEAR (pointerAngleDegrees (*k), 135.0f, 2.0f);
}

TEST_F (KnobPainting, NearestPrintedValueIsLit)
{
    struct Case
    {
        double proportion;
        int litLabel;
    };

    // The labels sit at a sixth and five sixths of the sweep; halfway lights the first one.
    const std::vector<Case> cases { { 0.0, 0 }, { 0.3, 0 }, { 0.5, 0 }, { 0.51, 1 }, { 1.0, 1 } };
    // The lit art is green all over, so a green pixel shows exactly where the knob copied from it.
    auto k = makeKnob (false, {}, solid (400, 400, juce::Colours::lime));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.proportion);
        k->setValue (c.proportion, juce::dontSendNotification);
        const auto image = snapshot (*k);

        // Both labels are checked for every position, since the old one has to go dark when the
        // other lights up. At 0.51 the second is nearer, with a distance of about 0.323 against
        // 0.343.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ (isGreenAt (image, k->layoutKnob.labels[i].getCentre() - k->getPosition().toFloat()), i == c.litLabel) << i;
    }
}

TEST_F (KnobPainting, AlternateScaleDrawsItsPatchesAndLightsNoValue)
{
    auto k = makeKnob (false, {}, solid (400, 400, juce::Colours::lime));
    k->alternateImages[0] = solid (400, 400, juce::Colours::blue);
    const auto patchCentre = juce::Point<float> (70.0f, 134.0f) - k->getPosition().toFloat();

    // Mode numbers start at 1 for the alternates while the arrays start at 0, so mode 1 selects
    // the blue image at index 0.
    k->shownMode = 1;
    auto image = snapshot (*k);
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (patchCentre.x), juce::roundToInt (patchCentre.y)).getBlue(), 255);

    for (const auto& label : k->layoutKnob.labels)
        EXPECT_FALSE (isGreenAt (image, label.getCentre() - k->getPosition().toFloat()));

    // An alternate the knob does not have falls back to its own scale.
    k->shownMode = 3;
    image = snapshot (*k);
    // Full transparency at the patch proves that nothing of the alternate scale is painted any
    // more.
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (patchCentre.x), juce::roundToInt (patchCentre.y)).getAlpha(), 0);
    EXPECT_TRUE (isGreenAt (image, k->layoutKnob.labels[0].getCentre() - k->getPosition().toFloat()));
}

TEST_F (KnobPainting, FocusRingOnlyAfterTabbing)
{
    tolerateBareXServer();
    juce::Component window;
    window.setBounds (0, 0, 300, 300);
    // Both knobs come from the same layout entry and cover each other in the window. That does no
    // harm, because each is measured in a snapshot of its own.
    auto first = makeKnob (false, {}, {});
    auto second = makeKnob (false, {}, {});
    window.addAndMakeVisible (*first);
    window.addAndMakeVisible (*second);
    ASSERT_TRUE (showOnScreen (window));

    const auto ringPixels = [] (FaceplateKnob& k)
    {
        // Enlarged four times so that a thin ring covers enough pixels to be told from stray ones.
        const auto image = k.createComponentSnapshot (k.getLocalBounds(), true, 4.0f);
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 240 && c.getGreen() > 180 && c.getGreen() < 215 && c.getBlue() < 120)
                    ++count;

        return count;
    };

    // Focus taken by a direct call must show no ring. Moving on to the sibling counts as tabbing
    // in JUCE, and that has to show it. The window must already be on screen, since a component
    // that is not showing cannot take focus.
    first->grabKeyboardFocus();
    ASSERT_TRUE (first->hasKeyboardFocus (false));
    EXPECT_EQ (ringPixels (*first), 0);

    first->moveKeyboardFocusToSibling (true);
    ASSERT_TRUE (second->hasKeyboardFocus (false));
    EXPECT_GT (ringPixels (*second), 100);

    second->giveAwayKeyboardFocus();
    EXPECT_EQ (ringPixels (*second), 0);
    window.removeFromDesktop();
}
