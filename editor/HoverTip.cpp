#include "editor/HoverTip.h"

namespace
{
// Within this time after a tip hid, the pointer coming onto another tipped component shows its tip at once.
constexpr juce::uint32 followOnMs = 500;
// A pointer that strays farther than this from where it began to rest starts its wait again.
constexpr float restRadius = 12.0f;
} // namespace

HoverTip::HoverTip (juce::Component& parent, int delayBeforeTipMs) :
    juce::Component ("tooltip"),
    delayMs (delayBeforeTipMs)
{
    setAlwaysOnTop (true);
    setOpaque (true);
    setAccessible (false);
    setInterceptsMouseClicks (false, false);
    parent.addChildComponent (this);
}

HoverTip::~HoverTip() = default;

void HoverTip::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTooltip (g, tipShowing, getWidth(), getHeight());
}

void HoverTip::mouseEnter (const juce::MouseEvent& e)
{
    pointerMoved (e);
}

void HoverTip::mouseMove (const juce::MouseEvent& e)
{
    pointerMoved (e);
}

void HoverTip::mouseExit (const juce::MouseEvent&)
{
    // Moving onto another component of the editor enters it next; leaving the editor ends here.
    componentUnderPointer = nullptr;
    tipUnderPointer = {};
    dismiss();
}

void HoverTip::mouseDown (const juce::MouseEvent&)
{
    dismiss();
}

void HoverTip::mouseDrag (const juce::MouseEvent&)
{
    dismiss();
}

void HoverTip::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    dismiss();
}

void HoverTip::pointerMoved (const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    auto* component = e.eventComponent;
    const auto tip = e.source.isTouch() ? juce::String() : tipFor (component, e.mods);
    const auto changed = component != componentUnderPointer.getComponent() || tip != tipUnderPointer;
    componentUnderPointer = component;
    tipUnderPointer = tip;
    // In the parent's space: a plug-in window's screen position can cost a round trip to the window system.
    const auto position = e.getEventRelativeTo (parent).position;
    // The framework sends moves of its own where the pointer stands, after the wheel for one: not a move.
    const auto moved = position != pointerPosition;
    pointerPosition = position;

    if (tip.isEmpty())
    {
        dismiss();
        return;
    }

    if (changed && (isVisible() || hidJustNow()))
    {
        stopTimer();
        showTip (tip);
        return;
    }

    if (isVisible())
        return;

    if (changed || (moved && ! isTimerRunning()) || pointerPosition.getDistanceFrom (restStart) > restRadius)
    {
        restStart = pointerPosition;
        startTimer (delayMs);
    }
}

void HoverTip::timerCallback()
{
    // One wait, one tip: the next wait begins with the pointer's next move.
    stopTimer();

    if (const auto tip = tipFor (componentUnderPointer.getComponent(), juce::ModifierKeys::currentModifiers); tip.isNotEmpty())
        showTip (tip);
}

void HoverTip::dismiss()
{
    stopTimer();
    hideTip();
}

void HoverTip::showTip (const juce::String& tip)
{
    // A click leaves the pointer resting where it pressed: no tip comes up under it.
    auto* parent = getParentComponent();

    if (parent == nullptr || isAtLastMouseDown (*parent))
        return;

    if (tipShowing != tip)
    {
        tipShowing = tip;
        repaint();
    }

    setBounds (getLookAndFeel().getTooltipBounds (tip, pointerPosition.roundToInt(), parent->getLocalBounds()));
    setVisible (true);
    toFront (false);
}

void HoverTip::hideTip()
{
    if (! isVisible())
        return;

    tipShowing = {};
    setVisible (false);
    lastHideTime = juce::Time::getApproximateMillisecondCounter();
}

bool HoverTip::hidJustNow() const
{
    return lastHideTime != 0 && juce::Time::getApproximateMillisecondCounter() < lastHideTime + followOnMs;
}

bool HoverTip::isAtLastMouseDown (juce::Component& parent) const
{
    const auto lastMouseDown = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownPosition();
    return parent.getLocalPoint (nullptr, lastMouseDown).roundToInt() == pointerPosition.roundToInt();
}

juce::String HoverTip::tipFor (juce::Component* component, juce::ModifierKeys mouseButtons)
{
    if (component == nullptr || mouseButtons.isAnyMouseButtonDown() || ! juce::Process::isForegroundProcess())
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (component))
        if (! component->isCurrentlyBlockedByAnotherModalComponent())
            return client->getTooltip();

    return {};
}
