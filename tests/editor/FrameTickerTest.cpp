/*
 * Checks where a FrameTicker gets its ticks from: a timer of its own while its component is on no
 * display, and the display's frames while a ScreenModel holds the component. The tests start the
 * ticker, let time pass by pumping messages, and compare the count kept by the callback. The
 * display test calls stopFrames first, so that showFrame can then bring frames one at a time.
 */
#include "editor/FrameTicker.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScreenModel.h"

#include <gtest/gtest.h>

namespace
{
constexpr int intervalMs = 100;

/** A component that counts its ticks. */
struct Ticking
{
    Ticking() { component.setSize (40, 20); }

    juce::Component component;
    int ticks = 0;
    // Declared last because it uses both members above; destruction runs in reverse, so the ticker
    // goes while they still exist.
    FrameTicker ticker { component, [this]
                         { ++ticks; } };
};
} // namespace

TEST (FrameTicker, OffAnyDisplayItTicksOnATimerOfItsOwn)
{
    Ticking ticking;
    ticking.ticker.start (20);
    EXPECT_EQ (ticking.ticker.intervalMs(), 20);
    EXPECT_TRUE (guiTests::pumpUntil ([&]
                                      { return ticking.ticks >= 3; },
                                      guiTests::hangGuardMs));

    ticking.ticker.stop();
    EXPECT_EQ (ticking.ticker.intervalMs(), 0);
    const auto stoppedAt = ticking.ticks;
    guiTests::pumpMessages (100);
    EXPECT_EQ (ticking.ticks, stoppedAt) << "stopped, it ticks no more";
}

TEST (FrameTicker, OnADisplayItTicksOnlyAtFramesOnceItsIntervalHasPassed)
{
    Ticking ticking;
    auto screen = std::make_unique<ScreenModel> (ticking.component);
    screen->stopFrames();

    const auto startedAt = juce::Time::getMillisecondCounterHiRes();
    ticking.ticker.start (intervalMs);
    screen->showFrame();

    // Checked only if under 50 ms have passed. On a slow machine the frame might come after the
    // interval, when a tick would be right.
    if (juce::Time::getMillisecondCounterHiRes() - startedAt < intervalMs / 2)
    {
        EXPECT_EQ (ticking.ticks, 0) << "a frame before the interval has passed brings no tick";
    }

    // Without frames nothing ticks, however long: the ticker wakes nothing of its own.
    guiTests::pumpMessages (3 * intervalMs);
    EXPECT_EQ (ticking.ticks, 0);

    screen->showFrame();
    EXPECT_EQ (ticking.ticks, 1) << "the first frame after the interval ticks";
    screen->showFrame();
    EXPECT_EQ (ticking.ticks, 1) << "the next frame comes before the next interval has passed";

    // Taken off the display it goes back to its own timer; put on one again, to the frames.
    screen.reset();
    EXPECT_TRUE (guiTests::pumpUntil ([&]
                                      { return ticking.ticks >= 3; },
                                      guiTests::hangGuardMs));

    screen = std::make_unique<ScreenModel> (ticking.component);
    screen->stopFrames();
    // The timer phase leaves no fixed count, so the checks below are relative to this one.
    const auto onDisplay = ticking.ticks;
    guiTests::pumpMessages (3 * intervalMs);
    EXPECT_EQ (ticking.ticks, onDisplay);
    screen->showFrame();
    EXPECT_EQ (ticking.ticks, onDisplay + 1);

    ticking.ticker.stop();
    guiTests::pumpMessages (2 * intervalMs);
    screen->showFrame();
    EXPECT_EQ (ticking.ticks, onDisplay + 1) << "stopped, frames bring no tick";
}
