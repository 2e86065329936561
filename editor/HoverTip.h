#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's tooltip: the tip of the component the pointer rests on, shown after a delay and drawn
    by the look-and-feel, as the framework's tooltip window does. It learns of the pointer only from the
    mouse events of its parent and the parent's children (the parent adds it as a mouse listener for
    them), so while the pointer is still it runs nothing and asks the window system nothing. */
class HoverTip : public juce::Component,
                 private juce::Timer
{
public:
    /** Becomes a hidden child of `parent`; `parent` then hands it its mouse events with
        `addMouseListener (&tip, true)`. */
    HoverTip (juce::Component& parent, int delayBeforeTipMs);
    ~HoverTip() override;

    /** The tip shown, empty while none is. */
    const juce::String& shownTip() const noexcept { return tipShowing; }

    /** Whether it is waiting for the pointer to rest long enough to show a tip. */
    bool isWaitingToShow() const noexcept { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    void timerCallback() override;
    void pointerMoved (const juce::MouseEvent& e);
    void dismiss();
    void showTip (const juce::String& tip);
    void hideTip();
    bool hidJustNow() const;
    bool isAtLastMouseDown (juce::Component& parent) const;
    static juce::String tipFor (juce::Component* component, juce::ModifierKeys mouseButtons);

    int delayMs;
    juce::String tipShowing;
    // What the pointer was last seen on, where in the parent, and where it began to rest.
    juce::Component::SafePointer<juce::Component> componentUnderPointer;
    juce::String tipUnderPointer;
    juce::Point<float> pointerPosition;
    juce::Point<float> restStart;
    juce::uint32 lastHideTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverTip)
};
