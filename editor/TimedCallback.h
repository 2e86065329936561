#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** A timer that calls a function: for a component that needs a second timer beside its own. */
class TimedCallback : public juce::Timer
{
public:
    explicit TimedCallback (std::function<void()> callbackToUse) :
        callback (std::move (callbackToUse)) {}

    void timerCallback() override { callback(); }

private:
    std::function<void()> callback;
};
