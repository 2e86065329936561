/*
 * Sends made-up mouse events straight to components, and goes through ServerConnection for what
 * needs a real display: held keys, pointer moves, button presses and the check that a window is
 * viewable. Messages are handled only while a function here turns the loop, so those that cause
 * server events pump before they return. The waits share one pattern: dispatch what is pending,
 * sleep briefly when idle, and stop by the millisecond counter.
 */
#include "GuiTestSupport.h"

#include <stdexcept>

namespace juce
{
// The framework's own step of its message loop on Linux; test programs have no loop of their own.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace guiTests
{
juce::MouseEvent mouseEvent (juce::Component& target,
                             juce::Point<float> position,
                             juce::Point<float> pressPosition,
                             bool dragged,
                             juce::ModifierKeys modifiers,
                             int clicks)
{
    // The same instant serves as event time and press time, so the event shows no time held.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             pressPosition,
             now,
             clicks,
             dragged };
}

juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers, int clicks)
{
    return mouseEvent (target, position, position, false, modifiers, clicks);
}

void pressAndRelease (juce::Component& target, juce::Point<float> press, juce::Point<float> release)
{
    // This flag decides whether a drag is sent and also marks the release, so a press and release
    // at equal points stay a plain click.
    const auto moved = press != release;
    target.mouseDown (mouseEvent (target, press, press, false));

    if (moved)
        target.mouseDrag (mouseEvent (target, release, press, true));

    target.mouseUp (mouseEvent (target, release, press, moved));
}

void click (juce::Component& target, juce::Point<float> position)
{
    pressAndRelease (target, position, position);
}

void tolerateBareXServer()
{
    ignoreServerErrors();
}

// The class declares the connection before the key code, and members are built in that order, so
// the lookup has a connection to ask.
HeldKey::HeldKey (unsigned long keySymbol) :
    keyCode (server.keyCodeOf (keySymbol))
{
    if (isHeld())
        server.pressKey (keyCode, true);
}

HeldKey::~HeldKey()
{
    // A key code of zero means nothing was pressed, so nothing is released.
    if (isHeld())
        server.pressKey (keyCode, false);
}

void pumpMessages (int forMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (forMs);

    for (;;)
    {
        // Passing true makes the call return when the queue is empty instead of blocking. The
        // queue is drained before the clock is read, so a wait of 0 ms still handles everything
        // pending.
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        if (juce::Time::getMillisecondCounter() >= end)
            return;

        juce::Thread::sleep (5);
    }
}

bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    // The condition is tested before the deadline, so one that already holds succeeds without
    // dispatching a message.
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        // Sleeping only when idle lets a backlog run at full speed, with the condition tested
        // again after each message.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
    }

    return true;
}

bool runOneTimerPeriod (int periodMs)
{
    struct OneTick : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            fired = true;
        }

        bool fired = false;
    } tick;

    tick.startTimer (periodMs);
    return pumpUntil ([&tick]
                      { return tick.fired; },
                      hangGuardMs);
}

bool showOnScreen (juce::Component& window)
{
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();

    // Without a peer there is no native handle to ask the server about.
    if (peer == nullptr)
        return false;

    auto* handle = peer->getNativeHandle();
    const auto shown = pumpUntil ([handle]
                                  { return ServerConnection().isViewable (handle); },
                                  hangGuardMs);
    // Runs after a timeout too; the result was taken beforehand.
    pumpMessages();
    return shown;
}

bool movePointerTo (juce::Point<int> screenPosition)
{
    if (! ServerConnection().warpPointer (screenPosition.x, screenPosition.y))
        return false;

    pumpMessages();
    return true;
}

bool clickPointer (unsigned int button)
{
    const ServerConnection server;

    if (! server.pressButton (button, true))
        return false;

    // The release goes out before any message is pumped, and only the press decides the result.
    server.pressButton (button, false);
    pumpMessages();
    return true;
}

DruskStripAudioProcessorEditor::Faceplate& faceplateOf (juce::Component& editor)
{
    // Looks at direct children only. The function returns a reference, so a missing faceplate has
    // to throw.
    if (auto* found = findChild<DruskStripAudioProcessorEditor::Faceplate> (editor))
        return *found;

    throw std::runtime_error ("no faceplate");
}
} // namespace guiTests
