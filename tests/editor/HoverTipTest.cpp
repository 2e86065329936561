#include "PointerQueries.h"
#include "editor/FaceplateKnob.h"
#include "editor/GainReductionMeter.h"
#include "editor/HoverTip.h"
#include "editor/MeterSourceButton.h"
#include "editor/PluginEditor.h"
#include "engine/processor/PluginProcessor.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace
{
constexpr int tipDelayMs = 700;
// The framework's timers count whole milliseconds: one may fire a millisecond short of its interval.
constexpr int timerGrainMs = 2;
const juce::String outputMeterTip { "Click to switch VU / dB" };
const juce::String meterSourceTip { "Output meter: OUT (after LEVEL) or IN (after the Input LEVEL)" };
const juce::Colour printedTipText { 0xffffd48a };

/** The editor at its design size on screen at the top left, with its tooltip and the places the
    pointer goes to. */
struct EditorOnScreen
{
    EditorOnScreen()
    {
        guiTests::tolerateBareXServer();
        // No update check: the notice of an editor holds on to the check it was built with.
        processor.sharedUpdateCheck->check.reset();
        editor.reset (processor.createEditor());
        editor->setSize (1600, 774);
        editor->setTopLeftPosition (0, 0);
        EXPECT_TRUE (guiTests::showOnScreen (*editor));

        // Tips show in the active application only; a bare X server has no window manager to make it so.
        if (auto* peer = editor->getPeer())
            peer->grabFocus();

        EXPECT_TRUE (guiTests::pumpUntil ([]
                                          { return juce::Process::isForegroundProcess(); },
                                          guiTests::hangGuardMs));
    }

    /** The editor's tooltip, found by the name both it and the framework's tooltip window carry. */
    juce::Component& tip() const
    {
        for (auto* child : editor->getChildren())
            if (child->getName() == "tooltip")
                return *child;

        throw std::runtime_error ("the editor has no tooltip");
    }

    HoverTip& hoverTip() const
    {
        if (auto* found = dynamic_cast<HoverTip*> (&tip()))
            return *found;

        throw std::runtime_error ("the editor's tooltip is no HoverTip");
    }

    juce::Point<int> onOutputMeter() const
    {
        for (auto* meter : guiTests::childrenOfType<GainReductionMeter> (guiTests::faceplateOf (*editor)))
            if (meter->getTooltip() == outputMeterTip)
                return meter->getScreenBounds().getCentre();

        throw std::runtime_error ("no output meter");
    }

    /** Where the tests click on the output meter: the pointer that rests on its centre is then not
        where the last click was, whichever test clicked last. */
    juce::Point<int> besideOutputMeterCentre() const
    {
        return onOutputMeter().translated (0, 6);
    }

    juce::Point<int> onMeterSourceButton() const
    {
        using Button = DruskStripAudioProcessorEditor::MeterSourceButton;

        if (auto* button = guiTests::findChild<Button> (guiTests::faceplateOf (*editor)))
            return button->getScreenBounds().getCentre();

        throw std::runtime_error ("no meter source button");
    }

    /** A knob's cap: the knob is a tooltip client without a tip. */
    juce::Point<int> onKnob() const
    {
        for (auto* knob : guiTests::childrenOfType<FaceplateKnob> (guiTests::faceplateOf (*editor)))
            if (knob->getName() == "outputGain")
                return knob->localPointToGlobal (knob->layoutKnob.centre - knob->getPosition().toFloat()).roundToInt();

        throw std::runtime_error ("no output gain knob");
    }

    juce::Point<int> away() const
    {
        return editor->getScreenBounds().getBottomRight().translated (100, 100);
    }

    bool tipShows() const
    {
        return tip().isVisible();
    }

    /** Moves the pointer onto the output meter and waits for its tip; the milliseconds from the move
        until the tip was seen, or -1 when it never showed. */
    int restOnOutputMeter() const
    {
        const auto movedAt = juce::Time::getMillisecondCounter();

        if (! guiTests::movePointerTo (onOutputMeter()))
            return -1;

        const auto shown = guiTests::pumpUntil ([this]
                                                { return tipShows(); },
                                                guiTests::hangGuardMs);
        return shown ? static_cast<int> (juce::Time::getMillisecondCounter() - movedAt) : -1;
    }

    DruskStripAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** How many of the image's pixels lie within a few steps of `colour`. */
int pixelsNear (const juce::Image& image, juce::Colour colour)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (std::abs (pixel.getRed() - colour.getRed()) <= 24 && std::abs (pixel.getGreen() - colour.getGreen()) <= 24 && std::abs (pixel.getBlue() - colour.getBlue()) <= 24)
                ++count;
        }

    return count;
}
} // namespace

TEST (HoverTip, ThePointerRestingOnTheOutputMeterShowsItsTipAfterTheDelayInThePrintedColours)
{
    EditorOnScreen screen;
    ASSERT_TRUE (guiTests::movePointerTo (screen.away()));

    const auto shownAfterMs = screen.restOnOutputMeter();
    ASSERT_GE (shownAfterMs, 0) << "the tip never showed";
    EXPECT_GE (shownAfterMs, tipDelayMs - timerGrainMs) << "the tip waits for the pointer to rest";
    EXPECT_EQ (screen.hoverTip().shownTip(), outputMeterTip);
    EXPECT_FALSE (screen.hoverTip().isWaitingToShow());

    // Beside the pointer, inside the window, over everything else and in the faceplate's text colour.
    const auto bounds = screen.tip().getBounds();
    EXPECT_TRUE (screen.editor->getLocalBounds().contains (bounds));
    EXPECT_LT (bounds.getCentre().getDistanceFrom (screen.editor->getLocalPoint (nullptr, screen.onOutputMeter())), 200);
    EXPECT_GT (pixelsNear (screen.editor->createComponentSnapshot (bounds), printedTipText), 10);
}

TEST (HoverTip, WhileATipShowsTheNextTippedComponentShowsItsTipAtOnceAndOneWithoutHidesIt)
{
    EditorOnScreen screen;
    ASSERT_TRUE (guiTests::movePointerTo (screen.away()));
    ASSERT_GE (screen.restOnOutputMeter(), 0);

    // No wait: the events of the move alone show it.
    ASSERT_TRUE (guiTests::movePointerTo (screen.onMeterSourceButton()));
    EXPECT_TRUE (screen.tipShows());
    EXPECT_EQ (screen.hoverTip().shownTip(), meterSourceTip);

    ASSERT_TRUE (guiTests::movePointerTo (screen.onKnob()));
    EXPECT_FALSE (screen.tipShows());

    // Nor does the knob show a tip of its own after the pointer has rested on it.
    ASSERT_TRUE (guiTests::runOneTimerPeriod (2 * tipDelayMs));
    EXPECT_FALSE (screen.tipShows());
    EXPECT_FALSE (screen.hoverTip().isWaitingToShow());
}

TEST (HoverTip, AClickTheWheelOrLeavingHideTheTipAndNothingShowsUntilThePointerMoves)
{
    const struct
    {
        const char* what;
        std::function<bool (const EditorOnScreen&)> dismiss;
    } dismissals[] {
        { "a click", [] (const EditorOnScreen& screen)
          { return guiTests::movePointerTo (screen.besideOutputMeterCentre()) && guiTests::clickPointer (1); } },
        { "the wheel", [] (const EditorOnScreen&)
          { return guiTests::clickPointer (4); } },
        { "leaving the editor", [] (const EditorOnScreen& screen)
          { return guiTests::movePointerTo (screen.away()); } },
    };

    for (const auto& dismissal : dismissals)
    {
        SCOPED_TRACE (dismissal.what);
        EditorOnScreen screen;
        ASSERT_TRUE (guiTests::movePointerTo (screen.away()));
        ASSERT_GE (screen.restOnOutputMeter(), 0);

        ASSERT_TRUE (dismissal.dismiss (screen));
        EXPECT_FALSE (screen.tipShows());

        ASSERT_TRUE (guiTests::runOneTimerPeriod (2 * tipDelayMs));
        EXPECT_FALSE (screen.tipShows()) << "the pointer has not moved since";
        EXPECT_FALSE (screen.hoverTip().isWaitingToShow());
    }
}

TEST (HoverTip, NoTipComesUpWhereTheLastClickWas)
{
    EditorOnScreen screen;
    ASSERT_TRUE (guiTests::movePointerTo (screen.away()));
    const auto clickedAt = screen.besideOutputMeterCentre();
    ASSERT_TRUE (guiTests::movePointerTo (clickedAt));
    ASSERT_TRUE (guiTests::clickPointer (1));

    // A step aside and back, read in one go, starts the wait; it ends with the pointer where it clicked.
    {
        const guiTests::ServerConnection server;
        ASSERT_TRUE (server.warpPointer (clickedAt.x + 3, clickedAt.y));
        ASSERT_TRUE (server.warpPointer (clickedAt.x, clickedAt.y));
    }
    guiTests::pumpMessages();
    EXPECT_TRUE (screen.hoverTip().isWaitingToShow());

    ASSERT_TRUE (guiTests::pumpUntil ([&screen]
                                      { return ! screen.hoverTip().isWaitingToShow(); },
                                      guiTests::hangGuardMs));
    EXPECT_FALSE (screen.tipShows());

    // Away from there, the tip comes up as usual.
    ASSERT_TRUE (guiTests::movePointerTo (clickedAt.translated (3, 0)));
    EXPECT_TRUE (guiTests::pumpUntil ([&screen]
                                      { return screen.tipShows(); },
                                      guiTests::hangGuardMs));
}

TEST (HoverTip, WithThePointerRestingItRunsNoTimerAndAsksTheWindowSystemNothing)
{
    EditorOnScreen screen;
    PointerQueries queries;
    ASSERT_TRUE (guiTests::movePointerTo (screen.away()));
    ASSERT_GE (screen.restOnOutputMeter(), 0);

    // Every timer of the process with a period up to this has had a turn by the time it fires.
    constexpr int everyTimerMs = 500;
    const struct
    {
        const char* where;
        juce::Point<int> position;
        bool tipShows;
    } restingPlaces[] { { "on the output meter", screen.onOutputMeter(), true },
                        { "away from the editor", screen.away(), false } };

    for (const auto& place : restingPlaces)
    {
        SCOPED_TRACE (place.where);
        ASSERT_TRUE (guiTests::movePointerTo (place.position));
        queries.reset();
        ASSERT_TRUE (guiTests::runOneTimerPeriod (everyTimerMs));
        EXPECT_EQ (queries.count(), 0) << "questions to the X server about the pointer while it rests";
        EXPECT_EQ (screen.tipShows(), place.tipShows);
        EXPECT_FALSE (screen.hoverTip().isWaitingToShow());
    }
}
