/*
 * Drives the editor's lit buttons and chrome levers with synthetic mouse events and host-side
 * parameter changes, then checks parameter values, toggle states, lever frames and rendered
 * pixels. The fixture makes a processor, an editor from it and its own parse of the embedded
 * layout JSON, and the tests take most positions from that layout. Widgets are found by title,
 * which has to equal the parameter id. Lever animation is stepped by calling advanceLever() by
 * hand, so a test decides how many ticks have passed. The InButtonLook tests need neither
 * processor nor editor and render a bare InButton.
 */
#include "editor/ChromeSwitch.h"
#include "editor/InButton.h"
#include "editor/PluginEditor.h"
#include "engine/processor/PluginProcessor.h"
#include "tests/support/GuiTestSupport.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using namespace guiTests;

/** A press, an optional drag through the given offsets from the press point, and a release at the last one. */
void pressDragRelease (juce::Component& target, juce::Point<float> press, std::initializer_list<juce::Point<float>> offsets = {})
{
    target.mouseDown (mouseEvent (target, press, press, false));
    auto position = press;

    for (const auto offset : offsets)
    {
        // Offsets count from the press point and do not add up: 4, 10, -4 ends 4 units before the
        // press, not 10 after it.
        position = press + offset;
        target.mouseDrag (mouseEvent (target, position, press, true));
    }

    // Without offsets the release lands on the press point and is flagged as not dragged, which
    // makes it a plain click.
    target.mouseUp (mouseEvent (target, position, press, offsets.size() > 0));
}

class EditorButtons : public testing::Test
{
protected:
    // Declared before the editor because the editor is created from it, and members are destroyed
    // in reverse order, so the editor goes first.
    DruskStripAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
    FaceplateLayout layout = FaceplateLayout::parse (juce::String::createStringFromData (BinaryData::layout_json, BinaryData::layout_jsonSize));

    // Looked up on each call, so it still finds the right component after a test has replaced the
    // editor.
    juce::Component& faceplate() { return faceplateOf (*editor); }

    template<typename WidgetType>
    std::vector<WidgetType*> widgets()
    {
        return childrenOfType<WidgetType> (faceplate());
    }

    template<typename WidgetType>
    WidgetType& widget (const juce::String& parameterId)
    {
        // A linear search by title. The throw makes a missing widget fail the test by name, since
        // a reference has to be returned. References obtained here die with the editor.
        for (auto* candidate : widgets<WidgetType>())
            if (candidate->getTitle() == parameterId)
                return *candidate;

        throw std::runtime_error ("no widget for " + parameterId.toStdString());
    }

    // The normalised value, 0 to 1, so a switch reads exactly 0 or 1. The id must exist, because
    // the lookup result is dereferenced directly.
    float value (const juce::String& parameterId) { return processor.apvts.getParameter (parameterId)->getValue(); }

    void setFromHost (const juce::String& parameterId, float normalised)
    {
        // Callers read the widgets straight after this, so the change has to reach them before the
        // call returns.
        processor.apvts.getParameter (parameterId)->setValueNotifyingHost (normalised);
    }

    /** Where a point of the faceplate lands in a widget's own coordinates. */
    static juce::Point<float> inWidget (const juce::Component& widget, juce::Point<float> onFaceplate)
    {
        // Subtracting the position is enough because the widgets are direct children of the
        // faceplate: with a widget at (80, 40), faceplate point (100, 50) becomes (20, 10).
        return onFaceplate - widget.getPosition().toFloat();
    }
};

/** Counts the host gestures around a parameter's changes. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // The conditional picks which counter to increment, so a gesture left open shows up as begun
    // being larger than ended.
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended) += 1; }

    int begun = 0, ended = 0;
};
} // namespace

TEST_F (EditorButtons, OneLitButtonAndOneLeverPerLayoutEntryInLayoutOrder)
{
    const auto buttons = widgets<InButton>();
    ASSERT_EQ (buttons.size(), 5u) << "the meter source lamp is not a child of the faceplate";

    // The same index is used in both lists, so this checks the order of the children as well as
    // their names.
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ (buttons[i]->getTitle(), layout.buttons[i].param);

    const auto levers = widgets<ChromeSwitch>();
    ASSERT_EQ (levers.size(), 3u);

    for (size_t i = 0; i < levers.size(); ++i)
        EXPECT_EQ (levers[i]->getTitle(), layout.switches[i].param);
}

TEST_F (EditorButtons, OnlyTheLitFaceAndTheLeversReachTakeClicks)
{
    // Points on the faceplate relative to a button's face or a lever's slot, and whether they reach it.
    for (const auto& entry : layout.buttons)
    {
        SCOPED_TRACE (entry.param);
        auto& button = widget<InButton> (entry.param);
        const auto face = entry.rect;

        // Asking the faceplate rather than the button also proves that no sibling lies on top at
        // this point.
        EXPECT_EQ (faceplate().getComponentAt (face.getCentre().roundToInt()), &button);
        // The clickable area is slightly larger than the face: 2 units outside its left edge still
        // hits, 5 units outside does not.
        EXPECT_EQ (faceplate().getComponentAt (juce::Point<float> (face.getX() - 2.0f, face.getCentreY()).roundToInt()), &button);
        EXPECT_NE (faceplate().getComponentAt (juce::Point<float> (face.getX() - 5.0f, face.getCentreY()).roundToInt()), &button)
            << "the glow's margin is not part of the button";
        EXPECT_NE (faceplate().getComponentAt (juce::Point<float> (face.getCentreX(), face.getY() - 20.0f).roundToInt()), &button);
    }

    for (const auto& entry : layout.switches)
    {
        SCOPED_TRACE (entry.param);
        auto& lever = widget<ChromeSwitch> (entry.param);
        const auto slot = entry.slot;
        // The longer side of the slot gives the direction of throw. The helpers below turn one
        // distance into a point along or across it, so the same checks serve both orientations.
        const auto horizontal = slot.getWidth() > slot.getHeight();
        const auto along = [horizontal] (float units)
        { return horizontal ? juce::Point<float> (units, 0.0f) : juce::Point<float> (0.0f, units); };
        const auto across = [horizontal] (float units)
        { return horizontal ? juce::Point<float> (0.0f, units) : juce::Point<float> (units, 0.0f); };
        // The middle of the slot's left end when horizontal, or of its top end when vertical.
        // Negative distances along the slot therefore lead out of it.
        const auto start = horizontal ? juce::Point<float> (slot.getX(), slot.getCentreY()) : juce::Point<float> (slot.getCentreX(), slot.getY());
        const auto sideCentre = horizontal ? juce::Point<float> (slot.getCentreX(), slot.getY()) : juce::Point<float> (slot.getX(), slot.getCentreY());

        // hitTest takes whole local coordinates, so points are rounded. The distances probed below
        // stay clear of the exact border for that reason.
        const auto hits = [&] (juce::Point<float> p)
        { return lever.hitTest (juce::roundToInt (inWidget (lever, p).x), juce::roundToInt (inWidget (lever, p).y)); };
        EXPECT_TRUE (hits (slot.getCentre()));
        EXPECT_TRUE (hits (start + along (-13.0f))) << "13 units beyond the end of the slot still hit";
        // The reach is longer at the ends than at the sides: it stops between 13 and 19 units past
        // the end, but between 11 and 13 units beside the slot.
        EXPECT_FALSE (hits (start + along (-19.0f)));
        EXPECT_TRUE (hits (sideCentre + across (-11.0f)));
        EXPECT_FALSE (hits (sideCentre + across (-13.0f))) << "13 units beside the slot miss";
        EXPECT_EQ (faceplate().getComponentAt (slot.getCentre().roundToInt()), &lever);
    }
}

TEST_F (EditorButtons, ClickingAnInButtonTogglesItsSectionWithinOneGesture)
{
    for (const auto& entry : layout.buttons)
    {
        SCOPED_TRACE (entry.param);
        auto& button = widget<InButton> (entry.param);
        auto* parameter = processor.apvts.getParameter (entry.param);
        GestureCounter gestures;
        parameter->addListener (&gestures);

        ASSERT_EQ (value (entry.param), 1.0f) << "every section starts on";
        const auto centre = inWidget (button, entry.rect.getCentre());

        // The parameter starts at 1, so the first click takes it to 0 and the second brings it
        // back. Each click must open and close one gesture, hence the two of each expected below.
        pressDragRelease (button, centre);
        EXPECT_EQ (value (entry.param), 0.0f);
        EXPECT_FALSE (button.getToggleState());

        pressDragRelease (button, centre);
        EXPECT_EQ (value (entry.param), 1.0f);
        EXPECT_TRUE (button.getToggleState());

        EXPECT_EQ (gestures.begun, 2);
        EXPECT_EQ (gestures.ended, 2);
        parameter->removeListener (&gestures);
    }
}

TEST_F (EditorButtons, ParameterChangesFromTheHostReachTheButtons)
{
    auto& button = widget<InButton> ("tapeOn");
    setFromHost ("tapeOn", 0.0f);
    EXPECT_FALSE (button.getToggleState());
    setFromHost ("tapeOn", 1.0f);
    EXPECT_TRUE (button.getToggleState());
}

TEST_F (EditorButtons, LeverClicksAndDragsAlongTheSlot)
{
    // Offsets in units along each switch's slot: right for the horizontal ones, down for masterBypass.
    const struct
    {
        const char* param;
        // Normalised value set from the host before the press.
        float start;
        // Distances from the press point. An empty list makes the case a plain click.
        std::vector<float> dragOffsets;
        // Must have one entry per drag offset, as both lists are read with the same index.
        std::vector<float> valuesWhileDragging;
        // For a click this is the opposite of start. Once a drag has counted, it is the last value
        // set while dragging, because the release no longer toggles. Travel of 3.4 units rounds to
        // 3 and stays a click, while 3.5 rounds to 4 and is a drag. Offsets 4, 10, -4 give 1, 1,
        // 0, and the release leaves 0.
        float valueAfterRelease;
        const char* what;
    } cases[] {
        { "compressorMode", 0.0f, {}, {}, 1.0f, "a click toggles on release" },
        { "compressorMode", 1.0f, {}, {}, 0.0f, "a click toggles back" },
        { "compressorMode", 0.0f, { 3.0f }, { 0.0f }, 1.0f, "3 units is still a click" },
        { "compressorMode", 0.0f, { -3.4f, 3.4f }, { 0.0f, 0.0f }, 1.0f, "below half a unit short of 4 is still a click" },
        { "compressorMode", 0.0f, { 3.5f }, { 1.0f }, 1.0f, "3.5 units rounds to 4: a drag" },
        { "compressorMode", 0.0f, { 4.0f, 10.0f, -4.0f }, { 1.0f, 1.0f, 0.0f }, 0.0f, "dragging back past the press turns it off again" },
        { "compressorMode", 1.0f, { -4.0f }, { 0.0f }, 0.0f, "dragging left turns it off; the release does not toggle" },
        { "compressorMode", 1.0f, { 6.0f }, { 1.0f }, 1.0f, "dragging toward the state it has changes nothing" },
        { "transientPosition", 1.0f, { -5.0f }, { 0.0f }, 0.0f, "dragging left picks Pre" },
        { "masterBypass", 0.0f, { 4.0f }, { 1.0f }, 1.0f, "dragging the vertical lever down turns bypass on" },
        { "masterBypass", 1.0f, { -4.0f }, { 0.0f }, 0.0f, "dragging it up turns bypass off" },
        { "masterBypass", 0.0f, {}, {}, 1.0f, "a click flips the vertical lever too" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.param) + ": " + c.what);
        // All cases share one editor, so each sets its own start value instead of relying on what
        // the previous case left behind.
        setFromHost (c.param, c.start);
        auto& lever = widget<ChromeSwitch> (c.param);
        ASSERT_EQ (lever.getToggleState(), c.start > 0.5f);

        // The iterator is dereferenced directly, so each param in the table has to name a switch
        // of the layout.
        const auto slot = std::find_if (layout.switches.begin(), layout.switches.end(), [&c] (const auto& s)
                                        { return s.param == c.param; })
                              ->slot;
        const auto horizontal = slot.getWidth() > slot.getHeight();
        const auto press = inWidget (lever, slot.getCentre());

        lever.mouseDown (mouseEvent (lever, press, press, false));
        auto position = press;

        for (size_t i = 0; i < c.dragOffsets.size(); ++i)
        {
            // The 0.7 units across the slot imitate an unsteady hand and must not affect the
            // outcome.
            position = press + (horizontal ? juce::Point<float> (c.dragOffsets[i], 0.7f) : juce::Point<float> (0.7f, c.dragOffsets[i]));
            lever.mouseDrag (mouseEvent (lever, position, press, true));
            // A drag has to change the parameter while the button is still held, not just on
            // release.
            EXPECT_EQ (value (c.param), c.valuesWhileDragging[i]) << "after drag step " << i;
        }

        lever.mouseUp (mouseEvent (lever, position, press, ! c.dragOffsets.empty()));
        EXPECT_EQ (value (c.param), c.valueAfterRelease);
        EXPECT_EQ (lever.getToggleState(), c.valueAfterRelease > 0.5f);
    }
}

TEST_F (EditorButtons, AClickReleasedOffTheLeverDoesNothing)
{
    auto& lever = widget<ChromeSwitch> ("compressorMode");
    // Relies on compressorMode being the second switch in the layout, as does
    // ALeverClickIsOneHostGesture.
    const auto slot = layout.switches[1].slot;
    const auto press = inWidget (lever, slot.getCentre());
    // Straight across the slot, so the drag never counts, and out of the lever's reach.
    const auto away = press + juce::Point<float> (0.0f, 30.0f);

    pressAndRelease (lever, press, away);
    // Zero is also the value a fresh fixture starts with, so neither the drag nor the release
    // toggled it.
    EXPECT_EQ (value ("compressorMode"), 0.0f);
}

TEST_F (EditorButtons, ALeverClickIsOneHostGesture)
{
    auto& lever = widget<ChromeSwitch> ("compressorMode");
    GestureCounter gestures;
    processor.apvts.getParameter ("compressorMode")->addListener (&gestures);

    pressDragRelease (lever, inWidget (lever, layout.switches[1].slot.getCentre()));
    EXPECT_EQ (value ("compressorMode"), 1.0f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    // The parameter holds a plain pointer to the counter and outlives it, so it is unregistered
    // before the scope ends.
    processor.apvts.getParameter ("compressorMode")->removeListener (&gestures);
}

TEST_F (EditorButtons, TheLeverRunsThroughItsFramesToTheEndOfItsThrow)
{
    for (const auto* param : { "compressorMode", "masterBypass" })
    {
        SCOPED_TRACE (param);
        auto& lever = widget<ChromeSwitch> (param);
        // The position runs from -1 (off) to 1 (on).
        ASSERT_EQ (lever.getLeverPosition(), -1.0f);
        EXPECT_EQ (lever.currentFrameIndex(), 0) << "lever up or left";

        pressDragRelease (lever, lever.getLocalBounds().toFloat().getCentre());
        ASSERT_TRUE (lever.getToggleState());
        EXPECT_EQ (lever.getLeverPosition(), -1.0f) << "the lever trails the state through its timer";

        // A quarter of the throw per 8 ms tick: frames 3, 6, ... 24 of the 25.
        for (int tick = 1; tick <= 8; ++tick)
        {
            // Stands in for one timer callback. The exact values below hold only if no real tick
            // lands between these calls.
            lever.advanceLever();
            EXPECT_FLOAT_EQ (lever.getLeverPosition(), -1.0f + 0.25f * static_cast<float> (tick));
            // The 25 frames spread evenly over the throw, as (position + 1) * 12: tick 1 is at
            // -0.75 and shows frame 3, tick 8 is at 1 and shows frame 24.
            EXPECT_EQ (lever.currentFrameIndex(), 3 * tick);
        }

        // A ninth tick must not overshoot: position and frame stay at their last values.
        lever.advanceLever();
        EXPECT_EQ (lever.getLeverPosition(), 1.0f) << "it rests at the end";
        EXPECT_EQ (lever.currentFrameIndex(), 24);
    }
}

TEST_F (EditorButtons, AChangeBackMidThrowReversesFromWhereTheLeverIs)
{
    auto& lever = widget<ChromeSwitch> ("transientPosition");
    ASSERT_EQ (lever.getLeverPosition(), 1.0f) << "Post: a new editor shows the lever at rest at its on end";

    setFromHost ("transientPosition", 0.0f);
    EXPECT_FALSE (lever.getToggleState());

    for (int tick = 0; tick < 3; ++tick)
        lever.advanceLever();

    // Three ticks of 0.25 down from 1. The lever is now part way, with its target still at -1.
    EXPECT_FLOAT_EQ (lever.getLeverPosition(), 0.25f);

    setFromHost ("transientPosition", 1.0f);
    lever.advanceLever();
    // One step up from 0.25. A lever that jumped to an end before turning round would not be at
    // 0.5.
    EXPECT_FLOAT_EQ (lever.getLeverPosition(), 0.5f);
    lever.advanceLever();
    lever.advanceLever();
    EXPECT_EQ (lever.getLeverPosition(), 1.0f);
    EXPECT_EQ (lever.currentFrameIndex(), 24);
}

TEST_F (EditorButtons, ANewEditorShowsEachLeverAtRestWhereItsParameterIs)
{
    setFromHost ("masterBypass", 1.0f);
    setFromHost ("compressorMode", 1.0f);
    setFromHost ("transientPosition", 0.0f);
    // The old editor is destroyed first. With the second reset alone, the new editor would be
    // created while the old one still existed.
    editor.reset();
    editor.reset (processor.createEditor());

    // No advanceLever() call comes before these checks, so a new lever has to take its position
    // from the parameter without animating. All three values differ from the ones a fresh
    // processor starts with.
    EXPECT_EQ (widget<ChromeSwitch> ("masterBypass").getLeverPosition(), 1.0f);
    EXPECT_EQ (widget<ChromeSwitch> ("compressorMode").getLeverPosition(), 1.0f);
    EXPECT_EQ (widget<ChromeSwitch> ("transientPosition").getLeverPosition(), -1.0f);
}

TEST_F (EditorButtons, TheLeverPicturesSitOnTheSlotAndFollowTheLever)
{
    // The chrome lever of the vertical switch sticks out above its bezel when off and below it when
    // on; the picture stays within the 108 units centred on the slot.
    auto& lever = widget<ChromeSwitch> ("masterBypass");
    const auto slot = inWidget (lever, layout.switches[0].slot.getTopLeft());
    // The size of the vertical slot is written out here, and just its corner comes from the
    // layout. A change to the slot's size there has to be repeated here.
    const juce::Rectangle<float> slotArea { slot.x, slot.y, 36.0f, 56.0f };
    // One extra unit on each side leaves room for soft edges, giving a square of 110 units.
    const auto picture = slotArea.withSizeKeepingCentre (108.0f, 108.0f).expanded (1.0f);

    struct Chrome
    {
        int above = 0, below = 0;
    };

    // Counts bright pixels on each side of the bezel and also checks that nothing is drawn outside
    // the picture area. It renders the lever as it is at the time of the call.
    const auto chromeBeyondTheBezel = [&]
    {
        const auto snapshot = lever.createComponentSnapshot (lever.getLocalBounds(), true, 1.0f);
        Chrome chrome;
        int outside = 0;

        for (int y = 0; y < snapshot.getHeight(); ++y)
            for (int x = 0; x < snapshot.getWidth(); ++x)
            {
                const auto c = snapshot.getPixelAt (x, y);
                // At scale 1 a pixel covers one unit, so its middle lies half a unit in from its
                // corner.
                const auto centre = juce::Point<float> (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f);

                if (c.getAlpha() > 0 && ! picture.contains (centre))
                    ++outside;

                // Keeps nearly opaque, bright pixels as chrome. Shadows and soft edges drop out
                // here, but were already included in the outside check above.
                if (c.getAlpha() < 200 || c.getPerceivedBrightness() < 0.6f)
                    continue;

                // Y grows downwards, so smaller values are above. The 40 units around the slot's
                // centre count for neither side.
                if (centre.y < slotArea.getCentreY() - 20.0f)
                    ++chrome.above;
                else if (centre.y > slotArea.getCentreY() + 20.0f)
                    ++chrome.below;
            }

        EXPECT_EQ (outside, 0);
        return chrome;
    };

    const auto off = chromeBeyondTheBezel();
    // The factor demands a clear majority and the added 10 stops a nearly empty picture from
    // passing: with none below, at least 11 are needed above; with 5 below, at least 26.
    EXPECT_GT (off.above, 3 * off.below + 10);

    setFromHost ("masterBypass", 1.0f);

    // Eight ticks of 0.25 cover the whole throw from -1 to 1.
    for (int tick = 0; tick < 8; ++tick)
        lever.advanceLever();

    const auto on = chromeBeyondTheBezel();
    EXPECT_GT (on.below, 3 * on.above + 10);
}

TEST (InButtonLook, TheFaceLightsBlueOnlyWhileOnAndLit)
{
    InButton button;
    button.setBounds (0, 0, 92, 92);
    button.lampFace = { 26.0f, 26.0f, 40.0f, 40.0f };

    // The toggle state and the light are set separately, because a section can be on while its
    // lamp is dark.
    const auto render = [&button] (bool on, float light)
    {
        button.setToggleState (on, juce::dontSendNotification);
        button.light = light;
        return button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
    };

    const auto lit = render (true, 1.0f);
    const auto off = render (false, 1.0f);
    const auto bypassed = render (true, 0.0f);
    const auto half = render (true, 0.5f);
    EXPECT_TRUE (button.getToggleState()) << "a dark lamp keeps its on state";

    // Sample points for a face spanning 26 to 66 on both axes: just above its middle, 10 units
    // above its top edge, and just inside its left edge, where the bezel is drawn.
    const auto centre = [] (const juce::Image& image)
    { return image.getPixelAt (46, 44); };
    const auto glow = [] (const juce::Image& image)
    { return image.getPixelAt (46, 16); };
    const auto bezel = [] (const juce::Image& image)
    { return image.getPixelAt (27, 46); };

    EXPECT_GT (centre (lit).getBlue(), 200);
    EXPECT_GT (centre (lit).getBlue(), centre (lit).getRed() + 40);
    EXPECT_LT (centre (off).getPerceivedBrightness(), 0.35f);
    // An exact colour match: with no light, an on button must look the same as an off one at this
    // point.
    EXPECT_EQ (centre (bypassed), centre (off)) << "no lit face without light";
    // Half light has to fall strictly between the two, so the light value fades the face and does
    // not just switch it.
    EXPECT_GT (centre (half).getBlue(), centre (off).getBlue());
    EXPECT_LT (centre (half).getBlue(), centre (lit).getBlue());

    EXPECT_GT (glow (lit).getAlpha(), 0) << "the glow spreads beyond the bezel";
    EXPECT_EQ (glow (off).getAlpha(), 0);
    EXPECT_EQ (glow (bypassed).getAlpha(), 0);

    for (const auto* image : { &lit, &off, &bypassed })
    {
        EXPECT_EQ (bezel (*image).getAlpha(), 255);
        EXPECT_GT (bezel (*image).getPerceivedBrightness(), 0.6f) << "the grey bezel stays";
    }
}

TEST (InButtonLook, TheSmallLampKeepsItsHitAreaAndAShorterGlow)
{
    InButton lamp;
    lamp.setBounds (0, 0, 130, 76);
    lamp.lampFace = { 51.0f, 36.0f, 28.0f, 28.0f };

    // The reach is 3 units around the face, which spans 51 to 79 across and 36 to 64 down. That
    // gives 48 up to but not including 82, and 33 up to but not including 67, so 81 hits and 82
    // misses.
    EXPECT_TRUE (lamp.hitTest (48, 33));
    EXPECT_FALSE (lamp.hitTest (47, 33));
    EXPECT_TRUE (lamp.hitTest (81, 66));
    EXPECT_FALSE (lamp.hitTest (82, 66));

    // The light is not set here, so a new button's default has to be bright enough for the blue
    // check below.
    lamp.setToggleState (true, juce::dontSendNotification);
    const auto snapshot = lamp.createComponentSnapshot (lamp.getLocalBounds(), true, 1.0f);
    EXPECT_GT (snapshot.getPixelAt (65, 49).getBlue(), 200);
    // This point is 31 units left of the face but well inside the bounds, so it is the glow's own
    // limit that keeps it clear and not clipping.
    EXPECT_EQ (snapshot.getPixelAt (20, 50).getAlpha(), 0) << "the glow of the small lamp reaches about 11 units";
}
