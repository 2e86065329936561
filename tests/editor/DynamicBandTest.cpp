/*
 * Checks a band that switches between static and dynamic, in two groups. The first drives a bare
 * band record: it sets parameters and compares the readout text, rectangles, smoothed cut and menu
 * with results worked out by hand. The second sends mouse, wheel, menu and key input to a knob in
 * a live editor, then reads back parameters, gesture counts, the scale on show and the value
 * popup. After switching a band, those tests call tick(), because the knob takes over the
 * threshold scale at that update and not at the switch itself.
 */
#include "KnobTestSupport.h"

#include "tests/support/CommaDecimalLocale.h"

#include <cmath>
#include <optional>

using namespace guiTests;
using namespace knobTests;

namespace
{
// The expected texts hold a minus sign and a middle dot as UTF-8 bytes. A juce::String built
// straight from a char pointer expects plain ASCII, so the encoding has to be named here.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// Hosts set parameters in the range 0 to 1, so the decibel value goes through the parameter's own
// range first. It takes the same path as a host change and opens no gesture.
void setDb (juce::RangedAudioParameter& parameter, float db)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (db));
}

/** One band record wired to a processor's parameters, without an editor. */
class BandRecord : public testing::Test
{
protected:
    // The parameter IDs must exist in the processor: getParameter() returns null for an unknown
    // one, and the tests dereference these pointers without a check.
    void SetUp() override
    {
        knobRecord.param = "lowGain";
        knobRecord.centre = { 282.48f, 558.0f };
        knobRecord.scale = 0.76f;
        band.layoutKnob = &knobRecord;
        band.dynamicParameter = processor.apvts.getParameter ("lowDynamic");
        band.thresholdParameter = processor.apvts.getParameter ("lowDynamicThreshold");
        faceplate.setBounds (0, 0, 1600, 720);
    }

    DruskStripAudioProcessor processor;
    FaceplateLayout::Knob knobRecord;
    // Holds pointers into the processor and the knob record. Both are declared above it, so they
    // are destroyed after it.
    DynamicBand band;
    juce::Component faceplate;
};

// Fixture for the tests that need a real editor and its knobs. Menus are read through their
// accessibility handlers, which give the text of an item and a way to press it without knowing its
// place on screen.
class DynamicBandInEditor : public EditorWithKnobs
{
protected:
    // The cast to a reference throws if the editor is of another type. Do not call this, or
    // tick(), once a test has reset the editor.
    DruskStripAudioProcessorEditor& stripEditor() { return dynamic_cast<DruskStripAudioProcessorEditor&> (*editor); }

    // Updates the four bands directly, so a test decides when the knobs follow a parameter and
    // need not wait for the message loop.
    void tick()
    {
        for (int i = 0; i < 4; ++i)
            stripEditor().updateDynamicBand (i);
    }

    /** The items of the open pop-up menus; an item that cannot be chosen is not a menu item to a
        screen reader, but it still carries its text. */
    static std::vector<juce::AccessibilityHandler*> openMenuItems()
    {
        // The handlers belong to the menu's components, so the pointers in this list are good only
        // while the menu is open. Call again after a dismissal instead of keeping an old list.
        std::vector<juce::AccessibilityHandler*> items;
        // A std::function because the lambda calls itself. It visits a component before its
        // children and keeps their order, so the items come out from the top of the menu down.
        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            if (auto* handler = c.getAccessibilityHandler(); handler != nullptr && handler->getTitle().isNotEmpty() && (handler->getRole() == juce::AccessibilityRole::menuItem || handler->getRole() == juce::AccessibilityRole::ignored))
                items.push_back (handler);

            for (auto* child : c.getChildren())
                collect (*child);
        };

        // Looks through each visible desktop window, not just menus. A test that counts the items
        // relies on no other open window having titled components with these roles.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* window = juce::Desktop::getInstance().getComponent (i); window != nullptr && window->isVisible())
                collect (*window);

        return items;
    }

    // The menu is open when this returns, so a test can read its items at once. The release
    // carries no button, as the right button is up by then.
    void rightClick (FaceplateKnob& k)
    {
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        k.mouseDown (mouseAt (k, capCentre (k), mods));
        k.mouseUp (mouseAt (k, capCentre (k), {}));
    }

    void SetUp() override
    {
        EditorWithKnobs::SetUp();
        tolerateBareXServer();
    }

    // Menus close through the message loop, so the loop runs until no desktop window is left, and
    // only then does the base class take the editor down. A test that leaves its own window on the
    // desktop makes this wait last until the hang guard runs out.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil ([]
                   { return juce::Desktop::getInstance().getNumComponents() == 0; },
                   guiTests::hangGuardMs);
        EditorWithKnobs::TearDown();
    }
};
} // namespace

// Sets the threshold through its parameter but writes the cut straight into the record, so the
// smoothing in update() plays no part in the text.
TEST_F (BandRecord, ReadoutShowsThresholdAndCut)
{
    struct Case
    {
        float thresholdDb;
        float cutDb;
        const char* expected;
    };

    // A threshold of 0 dB reads as off even with a cut of 5 dB. Whole thresholds drop their
    // decimal, the cut keeps one (11.96 gives 12.0), and a negative cut shows as 0.0. The literals
    // are split after \x92 because a hex escape takes in every hex digit that follows, so an
    // unsplit "24" would become part of it.
    const std::vector<Case> cases {
        { 0.0f, 5.0f, "DYNAMIC OFF" },
        { -24.0f, 3.04f, "THRESH \xe2\x88\x92"
                         "24 dB \xc2\xb7 cutting 3.0 dB" },
        { -12.5f, 0.0f, "THRESH \xe2\x88\x92"
                        "12.5 dB \xc2\xb7 cutting 0.0 dB" },
        { -40.0f, 11.96f, "THRESH \xe2\x88\x92"
                          "40 dB \xc2\xb7 cutting 12.0 dB" },
        { -0.1f, -1.0f, "THRESH \xe2\x88\x92"
                        "0.1 dB \xc2\xb7 cutting 0.0 dB" },
    };

    // The same text whatever locale the host process has set.
    for (const auto commaDecimals : { false, true })
    {
        // Empty on the first pass. On the second it is built in place and lives to the end of the
        // pass, so the five cases are formatted while it is in force.
        std::optional<testSupport::CommaDecimalLocale> locale;

        if (commaDecimals)
            locale.emplace();

        for (const auto& c : cases)
        {
            setDb (*band.thresholdParameter, c.thresholdDb);
            band.cut = c.cutDb;
            EXPECT_EQ (band.readoutText(), utf8 (c.expected)) << (commaDecimals ? "comma decimals" : "classic");
        }
    }
}

// Both rectangles are rounded outwards. The square runs from 233.84 to 331.12 across, which
// becomes 233 to 332, and growing it by 2 gives x 231 and width 103. The box runs from 491.92 to
// 511.92 down, which becomes 491 to 512, hence a height of 21 and not 20.
TEST_F (BandRecord, RingAreaAndReadoutBoxSitAroundAndAboveTheKnob)
{
    // Low gain knob at (282.48, 558), scale 0.76: a 97.28-unit square made whole and grown by 2; the
    // 180 by 20 box 58 x 0.76 + 22 units above the centre, made whole.
    EXPECT_EQ (band.bandArea(), juce::Rectangle<int> (231, 507, 103, 102));
    EXPECT_EQ (band.readoutBox(), juce::Rectangle<int> (192, 491, 181, 21));
}

// Each update moves the cut a fixed share of the way to its target, with a larger share when
// rising than when falling. The published gain is negative for a reduction, so -6 dB aims at a cut
// of 6 dB.
TEST_F (BandRecord, CutRisesFastAndFallsSlowlyTowardThePublishedReduction)
{
    struct Case
    {
        bool dynamic;
        std::vector<float> publishedGainsDb;
        float expectedCutDb;
    };

    // One update covers about 96.4 % of the way up, but on the way down it keeps about 80.1 % of
    // the cut. These factors belong to one call of update(), so they hold only while its time
    // constants and the update interval stay as they are.
    const auto rise = 1.0f - std::exp (-3.3333335f);
    const auto fall = std::exp (-0.22222222f);
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // With -20 dB the target is held at 12, so one update gives about 11.57 dB. Two updates at -6
    // dB reach about 5.99 dB. One at -6 dB followed by three at 0 dB rises to 5.79 and falls back
    // to about 2.97 dB.
    const std::vector<Case> cases {
        { true, { -20.0f }, 12.0f * rise }, // at most 12 dB
        { true, { -6.0f, -6.0f }, 6.0f * (1.0f - (1.0f - rise) * (1.0f - rise)) },
        { true, { -6.0f, 0.0f, 0.0f, 0.0f }, 6.0f * rise * fall * fall * fall },
        { true, { 0.5f }, 0.0f }, // a boost cuts nothing
        { true, { nan }, 0.0f },
        { false, { -6.0f }, 0.0f }, // a static band cuts nothing
    };

    for (const auto& c : cases)
    {
        // The cases share one record and each update starts from the last cut, so without this
        // reset a case would inherit the result of the one before.
        band.cut = 0.0f;
        band.dynamicParameter->setValueNotifyingHost (c.dynamic ? 1.0f : 0.0f);

        for (auto gain : c.publishedGainsDb)
            band.update (gain, -30.0f, faceplate);

        EXPECT_NEAR (band.cut, c.expectedCutDb, 1.0e-4f) << c.publishedGainsDb.size();
    }
}

// Builds the menu without showing it and walks its items. The switch names the state it leads to,
// not the present one. The threshold line is there to be read, so it is disabled, and it writes
// -24.0 with a plain hyphen and one decimal, unlike the readout.
TEST_F (BandRecord, MenuOffersTheSwitchAndShowsTheThreshold)
{
    setDb (*band.thresholdParameter, -24.0f);

    for (const auto dynamic : { false, true })
    {
        band.dynamicParameter->setValueNotifyingHost (dynamic ? 1.0f : 0.0f);
        const auto menu = band.createMenu();
        juce::PopupMenu::MenuItemIterator items (menu);

        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().itemID, 1);
        EXPECT_EQ (items.getItem().text, dynamic ? "Make band static" : "Make band dynamic");
        EXPECT_TRUE (items.getItem().isEnabled);

        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().text, "Threshold: -24.0 (Ctrl-click the knob to switch)");
        EXPECT_FALSE (items.getItem().isEnabled);
        EXPECT_FALSE (items.next());
    }
}

TEST_F (DynamicBandInEditor, ChoosingMakeBandDynamicInTheKnobMenuSwitchesTheBandAndItsScale)
{
    auto& k = knob ("lowGain");
    rightClick (k);

    const auto items = openMenuItems();
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0]->getTitle(), "Make band dynamic");
    EXPECT_EQ (items[1]->getTitle(), "Threshold: 0.0 (Ctrl-click the knob to switch)");
    // Pressing the disabled threshold line reports that nothing was done. The menu must survive
    // this, as the next step presses the other item in it.
    EXPECT_EQ (items[1]->getActions().invoke (juce::AccessibilityActionType::press), false);

    ASSERT_TRUE (items[0]->getActions().invoke (juce::AccessibilityActionType::press));
    // The choice reaches the parameter through the message loop, not inside the press, so the loop
    // has to run before the value is read.
    pumpUntil ([this]
               { return normalised ("lowDynamic") > 0.5f; },
               guiTests::hangGuardMs);
    EXPECT_FLOAT_EQ (normalised ("lowDynamic"), 1.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    // The knob follows at the next tick: THRESH scale shown, plain gestures edit the threshold.
    EXPECT_EQ (k.shownMode, -1);
    tick();
    EXPECT_EQ (k.shownMode, 1);
    EXPECT_TRUE (k.alternateActive);
    // Compared by address: the knob must hold the band's own threshold parameter, not one with an
    // equal value.
    EXPECT_EQ (k.alternateParameter, &parameter ("lowDynamicThreshold"));
    EXPECT_FLOAT_EQ (normalised ("lowGain"), 0.5f);
}

TEST_F (DynamicBandInEditor, DismissingTheMenuChangesNothing)
{
    rightClick (knob ("highShelfGain"));
    ASSERT_EQ (openMenuItems().size(), 2u);

    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil ([]
               { return openMenuItems().empty(); },
               guiTests::hangGuardMs);
    // An update after the dismissal, so that a switch made by mistake would have had its chance to
    // act before the checks.
    tick();

    EXPECT_TRUE (openMenuItems().empty());
    EXPECT_FLOAT_EQ (normalised ("highDynamic"), 0.0f);
    EXPECT_EQ (gestures.begins, 0);
}

TEST_F (DynamicBandInEditor, TheMenuClosesWithTheEditor)
{
    // A host window of this process keeps the keyboard focus, so the menu has no lost focus to go on.
    juce::Component hostWindow;
    hostWindow.setBounds (0, 0, 200, 200);
    hostWindow.setWantsKeyboardFocus (true);
    ASSERT_TRUE (showOnScreen (hostWindow));
    hostWindow.grabKeyboardFocus();
    ASSERT_TRUE (hostWindow.hasKeyboardFocus (false));

    rightClick (knob ("lowMidGain"));
    ASSERT_EQ (openMenuItems().size(), 2u);

    // Nothing dismisses the menu here, so its closing must come from the editor going away. The
    // parameter is read afterwards through the processor, which outlives the editor.
    editor.reset();
    EXPECT_TRUE (pumpUntil ([]
                            { return openMenuItems().empty(); },
                            guiTests::hangGuardMs));
    EXPECT_FLOAT_EQ (normalised ("lowMidDynamic"), 0.0f);
    hostWindow.removeFromDesktop();
}

// The second pass starts from the dynamic state the first one leaves behind, so the order true,
// false is part of the test.
TEST_F (DynamicBandInEditor, CtrlClickFlipsTheBandBetweenStaticAndDynamic)
{
    auto& k = knob ("highMidGain");
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    // Away from the default of 0.5, so that both a drag and a reset to the default would show up
    // in the final check.
    setNormalised ("highMidGain", 0.75f);

    for (const auto expectDynamic : { true, false })
    {
        k.mouseDown (mouseAt (k, capCentre (k), ctrl));
        // Moves 50 units with Ctrl still down. A click that flips the band must not also turn the
        // knob, whichever parameter the knob edits at that moment.
        k.mouseDrag (mouseAt (k, capCentre (k).translated (0.0f, -50.0f), ctrl));
        k.mouseUp (mouseAt (k, capCentre (k).translated (0.0f, -50.0f), {}));
        tick();

        EXPECT_EQ (normalised ("highMidDynamic") > 0.5f, expectDynamic);
        EXPECT_EQ (k.shownMode, expectDynamic ? 1 : -1);
        EXPECT_EQ (k.alternateActive, expectDynamic);
        EXPECT_EQ (k.alternateParameter, expectDynamic ? &parameter ("highMidDynamicThreshold") : nullptr);
    }

    // Only the switch moved, each time within one gesture.
    EXPECT_FLOAT_EQ (normalised ("highMidGain"), 0.75f);
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);
}

TEST_F (DynamicBandInEditor, ThreshDragSetsTheThresholdOnItsOwnScale)
{
    struct Case
    {
        float startNormalised;
        std::vector<float> upSteps;
        bool fine;
        float expectedNormalised;
    };

    // Travel is divided by 352 units, or by 1760 with Shift. So 88 down from 1.0 gives 0.75, two
    // steps of 44 up add the same 0.25, and 176 with Shift adds 0.1. From 0.5, 170 up gives 0.983,
    // which is past 0.97 and becomes 1.0. Ten back leaves 160 of travel, and 0.5 + 160 / 352 is
    // 0.9545, so the drag counts from its true travel and not from the value it sent.
    const std::vector<Case> cases {
        { 1.0f, { -88.0f }, false, 0.75f }, // 352 units for the whole THRESH sweep: 0 dB to -6 dB
        { 0.5f, { 44.0f, 44.0f }, false, 0.75f },
        { 0.5f, { 176.0f }, true, 0.6f },             // Shift: 1760 units
        { 0.5f, { 170.0f }, false, 1.0f },            // above 0.97 sends the top
        { 0.5f, { 170.0f, -10.0f }, false, 0.9545f }, // and back below it without a jump
    };

    auto& k = knob ("lowMidGain");
    parameter ("lowMidDynamic").setValueNotifyingHost (1.0f);
    // Without this update the knob would still edit the gain, and the drags below would move the
    // wrong parameter.
    tick();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.startNormalised);
        setNormalised ("lowMidGain", 0.5f);
        setNormalised ("lowMidDynamicThreshold", c.startNormalised);
        std::vector<juce::Point<float>> steps;

        for (auto up : c.upSteps)
            steps.push_back ({ 0.0f, up });

        drag (k, steps, c.fine ? juce::ModifierKeys::shiftModifier : 0);
        EXPECT_NEAR (normalised ("lowMidDynamicThreshold"), c.expectedNormalised, 1.0e-3);
        EXPECT_FLOAT_EQ (normalised ("lowMidGain"), 0.5f);
        // One gesture for a whole drag: the cases with two steps also begin and end it just once.
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
    }
}

TEST_F (DynamicBandInEditor, ClosingTheEditorDuringAThreshDragEndsTheHostGesture)
{
    auto& k = knob ("highMidGain");
    parameter ("highMidDynamic").setValueNotifyingHost (1.0f);
    tick();
    setNormalised ("highMidDynamicThreshold", 0.5f);

    k.mouseDown (mouseAt (k, capCentre (k)));
    k.mouseDrag (mouseAt (k, capCentre (k).translated (0.0f, -35.2f)));
    EXPECT_EQ (gestures.begins, 1);
    // No release is ever sent, so closing the editor has to end the gesture, or the host would go
    // on treating the parameter as held. The knob reference is dead from here on. The value keeps
    // what the drag had reached: 35.2 of 352 units up from 0.5 is 0.6.
    editor.reset();

    EXPECT_EQ (gestures.ends, 1);
    EXPECT_NEAR (normalised ("highMidDynamicThreshold"), 0.6f, 1.0e-3);
}

TEST_F (DynamicBandInEditor, ReadoutShowsDuringTheThreshDragAndIsWipedAfterIt)
{
    auto& k = knob ("lowGain");
    parameter ("lowDynamic").setValueNotifyingHost (1.0f);
    tick();

    // The readout box sits above the knob: (cx - 90, cy - 58 s - 22, 180, 20).
    const auto box = juce::Rectangle<float> (282.48f - 90.0f, 558.0f - 58.0f * 0.76f - 22.0f, 180.0f, 20.0f).getSmallestIntegerContainer();
    const auto snapshot = [this, &box]
    { return faceplate().createComponentSnapshot (box, true, 1.0f); };
    // Sums the differences of red, green and blue over the whole image. Both images must have the
    // same size, because the loops take their limits from the first.
    const auto difference = [] (const juce::Image& a, const juce::Image& b)
    {
        int total = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                total += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
            }

        return total;
    };

    // Taken after the band has become dynamic and its scale is drawn, so the readout is what
    // should change within this box.
    const auto before = snapshot();
    k.mouseDown (mouseAt (k, capCentre (k)));
    k.mouseDrag (mouseAt (k, capCentre (k).translated (0.0f, 88.0f)));
    EXPECT_EQ (k.shownMode, 1);
    const auto during = snapshot();
    k.mouseUp (mouseAt (k, capCentre (k).translated (0.0f, 88.0f), {}));
    tick();
    const auto after = snapshot();

    // Asks for an average of more than 20 per pixel, summed over the three channels, so faint
    // changes do not pass for a readout. The second check allows no difference at all: the box
    // must return to exactly its earlier pixels although the threshold now stands at -6 dB.
    EXPECT_GT (difference (before, during), 20 * box.getWidth() * box.getHeight());
    EXPECT_EQ (difference (before, after), 0);
    EXPECT_EQ (k.shownMode, 1);
    EXPECT_NEAR (value ("lowDynamicThreshold"), -6.0f, 1.0e-4);
}

TEST_F (DynamicBandInEditor, OnADynamicBandPlainGesturesEditTheThresholdAndOptionTheGain)
{
    auto& k = knob ("lowGain");
    parameter ("lowDynamic").setValueNotifyingHost (1.0f);
    tick();

    // A click on a printed THRESH value.
    const auto thresholdLabel = k.layoutKnob.alternates[0]->labels[1];
    k.mouseDown (mouseAt (k, local (k, thresholdLabel.getCentre())));
    k.mouseUp (mouseAt (k, local (k, thresholdLabel.getCentre()), {}));
    EXPECT_NEAR (value ("lowDynamicThreshold"), -24.0f, 0.3f);

    // The wheel, 1.6 times finer on THRESH than on the gain, and a double-click.
    setNormalised ("lowDynamicThreshold", 0.5f);
    // Two notches in one event. The value must land on -11.1 dB, and the double-click after it
    // must reset the threshold and leave the gain at 0.5.
    k.mouseWheelMove (mouseAt (k, capCentre (k), {}), wheelOf (0.0f, 2.0f * linuxWheelNotch));
    EXPECT_NEAR (value ("lowDynamicThreshold"), -11.1f, 1.0e-4);
    k.mouseDoubleClick (mouseAt (k, capCentre (k), juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FLOAT_EQ (value ("lowDynamicThreshold"), 0.0f);
    EXPECT_FLOAT_EQ (normalised ("lowGain"), 0.5f);

    // Option, or Ctrl+Shift where the window manager keeps Alt, reaches the gain; the threshold stays.
    for (const auto& [optionName, option] : optionKeys)
    {
        SCOPED_TRACE (optionName);
        setNormalised ("lowDynamicThreshold", 0.5f);
        // The modifier keys together with the left button, for presses. The release and the wheel
        // use the keys alone.
        const auto held = option.withFlags (juce::ModifierKeys::leftButtonModifier);

        // With Option over the knob the tick shows the gain scale; an Option-click on a gain value sets the gain.
        k.shownMode = -1;
        // The scale on show was set by hand just above, because the real pointer is not placed
        // over the knob in this test. A click on a label is meant for the scale being shown.
        const auto gainLabel = k.layoutKnob.labels[2];
        k.mouseDown (mouseAt (k, local (k, gainLabel.getCentre()), held));
        k.mouseUp (mouseAt (k, local (k, gainLabel.getCentre()), option));
        EXPECT_NEAR (value ("lowGain"), -6.0f, 0.15f);

        // An Option-press elsewhere returns the gain to its default.
        k.mouseDown (mouseAt (k, capCentre (k), held));
        k.mouseUp (mouseAt (k, capCentre (k), option));
        EXPECT_FLOAT_EQ (value ("lowGain"), 0.0f);

        // A wheel notch turns the gain by its whole step, not Shift's finer one.
        k.mouseWheelMove (mouseAt (k, capCentre (k), option), wheelOf (0.0f, linuxWheelNotch));
        EXPECT_NEAR (value ("lowGain"), 0.7f, 1.0e-4);

        // An Option-double-click returns the gain to its default.
        k.mouseDoubleClick (mouseAt (k, capCentre (k), held, 2));
        EXPECT_FLOAT_EQ (value ("lowGain"), 0.0f);

        // Checked after the four kinds of gesture, so one that reached the threshold or flipped
        // the band by mistake is caught here.
        EXPECT_FLOAT_EQ (normalised ("lowDynamicThreshold"), 0.5f);
        EXPECT_FLOAT_EQ (normalised ("lowDynamic"), 1.0f);
    }
}

// Uses the real pointer and real key presses, because the update has to find out by itself that
// the pointer rests on the knob and which keys are down.
TEST_F (DynamicBandInEditor, OptionOverADynamicKnobShowsTheGainScaleExceptDuringAThreshDrag)
{
    editor->setTopLeftPosition (0, 0);
    ASSERT_TRUE (showOnScreen (*editor));
    auto& k = knob ("lowGain");
    parameter ("lowDynamic").setValueNotifyingHost (1.0f);

    // Moves the system pointer and then runs the message loop until the knob has noticed it.
    // Without that wait the keys below could be pressed before the knob counts as hovered.
    ASSERT_TRUE (movePointerTo (k.localPointToGlobal (capCentre (k)).roundToInt()));
    pumpUntil ([&k]
               { return k.isMouseOver (true); },
               guiTests::hangGuardMs);
    ASSERT_TRUE (k.isMouseOver (true));

    struct Option
    {
        const char* name;
        std::vector<unsigned long> keySymbols;
        juce::ModifierKeys modifiers;
    };

    // Alt, and Ctrl+Shift where the window manager keeps Alt.
    const Option options[] { { "Alt", { HeldKey::leftAlt }, juce::ModifierKeys::altModifier },
                             { "Ctrl+Shift", { HeldKey::leftControl, HeldKey::leftShift }, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier } };

    // The keys stay down for as long as the returned vector lives, so the enclosing block decides
    // when they are let go.
    const auto holdKeys = [] (const Option& option)
    {
        std::vector<std::unique_ptr<HeldKey>> held;

        for (auto symbol : option.keySymbols)
            held.push_back (std::make_unique<HeldKey> (symbol));

        return held;
    };

    for (const auto& option : options)
    {
        SCOPED_TRACE (option.name);
        tick();
        EXPECT_EQ (k.shownMode, 1);

        // Option pressed over the resting pointer: the next tick shows the gain scale, before any event
        // of the key or the pointer reaches the window.
        {
            const auto held = holdKeys (option);

            for (const auto& key : held)
                ASSERT_TRUE (key->isHeld());

            tick();
            // Only the display changes: the knob still has the threshold as its alternate
            // parameter while the gain scale is on show.
            EXPECT_EQ (k.shownMode, -1);
            EXPECT_TRUE (k.alternateActive);
        }

        tick();
        EXPECT_EQ (k.shownMode, 1);

        // Option pressed in the middle of a THRESH drag: the THRESH scale stays until the release.
        k.mouseDown (mouseAt (k, capCentre (k)));
        {
            const auto held = holdKeys (option);
            tick();
            EXPECT_EQ (k.shownMode, 1);
            k.mouseUp (mouseAt (k, capCentre (k), option.modifiers));
            tick();
            EXPECT_EQ (k.shownMode, -1);
        }
    }

    // Teardown waits for the desktop to be empty, so the editor has to come off it here.
    editor->removeFromDesktop();
}

namespace
{
/** The knob value popup shown on the faceplate, if any. */
KnobValuePopup* shownValuePopup (juce::Component& faceplate)
{
    // A popup may exist as a child and yet be hidden, so the first visible one is taken and not
    // simply the first one found.
    for (auto* popup : childrenOfType<KnobValuePopup> (faceplate))
        if (popup->isVisible())
            return popup;

    return nullptr;
}
} // namespace

TEST_F (DynamicBandInEditor, ValuePopupNamesTheValueTheKnobSetsAndPointsAt)
{
    editor->setTopLeftPosition (0, 0);
    ASSERT_TRUE (showOnScreen (*editor));
    auto& k = knob ("highMidGain");
    auto& gain = parameter ("highMidGain");
    auto& threshold = parameter ("highMidDynamicThreshold");
    const auto cap = capCentre (k);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);

    const auto popupText = [this]
    {
        auto* popup = shownValuePopup (faceplate());
        return popup != nullptr ? popup->getText() : juce::String ("(no popup)");
    };

    // Rests the real pointer on the cap, waits for the popup to appear, then updates the bands so
    // that its text matches the current state.
    const auto restPointer = [&]
    {
        movePointerTo (k.localPointToGlobal (cap).roundToInt());
        pumpUntil ([this]
                   { return shownValuePopup (faceplate()) != nullptr; },
                   guiTests::hangGuardMs);
        tick();
    };

    /** Reads the popup in the middle of a drag of 22 units up from the cap. */
    const auto duringDrag = [&] (juce::ModifierKeys mods)
    {
        k.mouseDown (mouseAt (k, cap, mods));
        k.mouseDrag (mouseEvent (k, cap.translated (0.0f, -22.0f), cap, true, mods));
        // Read before the release, as the text wanted is the one shown while the drag is still
        // going on.
        const auto shown = popupText();
        k.mouseUp (mouseEvent (k, cap.translated (0.0f, -22.0f), cap, true, {}));
        return shown;
    };

    struct Case
    {
        const char* what;
        bool dynamic;
        std::function<juce::String()> popupAfterGesture;
        bool namesThreshold;
    };

    const std::vector<Case> cases {
        { "static band, pointer resting", false, [&]
          { restPointer(); return popupText(); },
          false },
        { "dynamic band, pointer resting", true, [&]
          { restPointer(); return popupText(); },
          true },
        { "dynamic band, pointer resting with Alt held", true, [&]
          {
              restPointer();
              // Pressed after the popup is up and held until the text has been read. The update in
              // between is what lets the popup change without any pointer movement.
              HeldKey option (HeldKey::leftAlt);
              tick();
              return option.isHeld() ? popupText() : juce::String ("(Alt not held)");
          },
          false },
        { "dynamic band, threshold changed by the host under the resting pointer", true, [&]
          {
              restPointer();
              setDb (threshold, -20.0f);
              tick();
              return popupText();
          },
          true },
        { "static band, drag", false, [&]
          { return duringDrag (juce::ModifierKeys::leftButtonModifier); },
          false },
        { "dynamic band, THRESH drag", true, [&]
          { return duringDrag (juce::ModifierKeys::leftButtonModifier); },
          true },
        { "dynamic band, Alt-drag", true, [&]
          { return duringDrag (alt); },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Puts both values back for each case, since the drags and the host change alter them. The
        // two must also read differently, or a popup naming the wrong parameter would pass.
        setDb (gain, 2.0f);
        setDb (threshold, -10.0f);
        parameter ("highMidDynamic").setValueNotifyingHost (c.dynamic ? 1.0f : 0.0f);
        tick();

        const auto shown = c.popupAfterGesture();
        // Taken after the gesture, because a drag has moved one of the two values by then and the
        // popup shows the moved one.
        const auto gainText = gain.getCurrentValueAsText(), thresholdText = threshold.getCurrentValueAsText();
        ASSERT_NE (gainText, thresholdText);
        EXPECT_EQ (shown, c.namesThreshold ? thresholdText : gainText);

        // The pointer leaves: the popup goes with it.
        movePointerTo ({ 1910, 1070 });
        // The next case must start with no popup, or its wait would end at once on the one left
        // over from this case.
        EXPECT_TRUE (pumpUntil ([this]
                                { return shownValuePopup (faceplate()) == nullptr; },
                                guiTests::hangGuardMs));
    }

    editor->removeFromDesktop();
}
