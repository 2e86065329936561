#include "editor/FrameTicker.h"

namespace
{
// Frames come at the display's rate with some jitter: a tick is due once its interval has passed
// to within half a frame at 60 Hz, so that a 100 ms interval takes six frames rather than seven.
constexpr double frameSlackMs = 8.0;
} // namespace

FrameTicker::FrameTicker (juce::Component& componentToFollow, std::function<void()> tickToCall) :
    owner (componentToFollow),
    tick (std::move (tickToCall)),
    frames (&componentToFollow, [this]
            { onFrame(); })
{
    owner.addComponentListener (this);
}

FrameTicker::~FrameTicker()
{
    owner.removeComponentListener (this);
    stopTimer();
}

void FrameTicker::start (int intervalMs)
{
    jassert (intervalMs > 0);
    interval = intervalMs;
    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    stopTimer();
    followDisplay();
}

void FrameTicker::stop()
{
    interval = 0;
    stopTimer();
}

void FrameTicker::onFrame()
{
    if (interval == 0)
        return;

    // A frame means a display: the timer has nothing left to do. Stopping it takes the framework's
    // timer lock, so only a running one is stopped.
    if (isTimerRunning())
        stopTimer();

    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (now - lastTickMs < interval - frameSlackMs)
        return;

    lastTickMs = now;
    tick();
}

void FrameTicker::timerCallback()
{
    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    tick();
}

void FrameTicker::componentParentHierarchyChanged (juce::Component&)
{
    followDisplay();
}

void FrameTicker::followDisplay()
{
    if (interval == 0 || owner.getPeer() != nullptr)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (interval);
}
