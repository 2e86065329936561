#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Calls a function every so many milliseconds for a component: on the frames of the display the
    component is on, which the framework wakes for anyway, and on a timer of its own only while the
    component is on no display. A component that ticks this way costs its process no wake-up of its
    own while it shows. */
class FrameTicker : private juce::Timer,
                    private juce::ComponentListener
{
public:
    FrameTicker (juce::Component& componentToFollow, std::function<void()> tickToCall);
    ~FrameTicker() override;

    /** Ticks every `intervalMs` from now on, the first tick one interval from now. */
    void start (int intervalMs);

    void stop();

    bool isTicking() const noexcept { return interval > 0; }

    /** The interval in milliseconds, 0 while stopped. */
    int intervalMs() const noexcept { return interval; }

private:
    void onFrame();
    void timerCallback() override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void followDisplay();

    juce::Component& owner;
    std::function<void()> tick;
    int interval = 0;
    double lastTickMs = 0.0;
    juce::VBlankAttachment frames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameTicker)
};
