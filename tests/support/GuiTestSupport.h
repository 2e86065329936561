#pragma once

#include "XServerCalls.h"
#include "editor/PluginEditor.h"

#include <functional>
#include <vector>

/** The plumbing of the GUI tests: mouse events as a host delivers them, a message loop turned by hand,
    windows on a bare X server, and finding the editor's parts. */
namespace guiTests
{
/** A mouse event for `target` in its own coordinates, from the main mouse source; `dragged` says the
    pointer has moved on from `pressPosition` since the press. */
juce::MouseEvent mouseEvent (juce::Component& target,
                             juce::Point<float> position,
                             juce::Point<float> pressPosition,
                             bool dragged,
                             juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                             int clicks = 1);

/** A mouse event where the pointer stands still since its press: a press, a release or a hover. */
juce::MouseEvent mouseAt (juce::Component& target,
                          juce::Point<float> position,
                          juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                          int clicks = 1);

/** A left press at `press` and a release at `release`, dragged between them when they differ. */
void pressAndRelease (juce::Component& target, juce::Point<float> press, juce::Point<float> release);

/** A left click without movement. */
void click (juce::Component& target, juce::Point<float> position);

/** A bare X server has no window manager, so some window properties the framework sets name atoms
    that do not exist there. A JUCE application installs an X error handler that ignores such errors;
    a test program has none, so it installs this one before opening windows. */
void tolerateBareXServer();

/** Holds a key down on the X server itself, as a user's keyboard does, for as long as it lives. No
    event of it reaches this process's windows before the message loop turns. */
class HeldKey
{
public:
    /** `keySymbol` is an X key symbol, such as 0xffe9 for the left Alt key. */
    explicit HeldKey (unsigned long keySymbol);
    ~HeldKey();

    HeldKey (const HeldKey&) = delete;
    HeldKey& operator= (const HeldKey&) = delete;

    /** False when the server could not be reached or offers no way to press keys. */
    bool isHeld() const noexcept { return keyCode != 0; }

    static constexpr unsigned long leftAlt = 0xffe9;
    static constexpr unsigned long leftControl = 0xffe3;
    static constexpr unsigned long leftShift = 0xffe1;

private:
    const ServerConnection server; // open while the key is held
    const unsigned int keyCode;
};

/** Puts a component on the desktop as a window of its own, waits until the X server shows it and
    handles the events that showing sent; false when the server did not show it in time. Only then
    may a test move the pointer over it or give it the keyboard focus. */
bool showOnScreen (juce::Component& window);

/** Moves the real pointer on the display and handles the events the move sent to this process's
    windows; false when the server could not be reached. (The framework's own move waits in its
    connection's buffer until something flushes it, and its events then may wait unread.) */
bool movePointerTo (juce::Point<int> screenPosition);

/** Presses and releases a pointer button on the display where the pointer is (1 the left button, 4
    the wheel turned up) and handles the events it sent to this process's windows; false when the
    server could not be reached or offers no way to press buttons. */
bool clickPointer (unsigned int button = 1);

/** Runs the message loop until nothing is pending, and on for at least `forMs` milliseconds. */
void pumpMessages (int forMs = 0);

/** Runs the message loop until `done` holds or `timeoutMs` milliseconds pass; says whether it holds. */
bool pumpUntil (const std::function<bool()>& done, int timeoutMs);

/** The bound on a wait for what takes milliseconds, and seconds on a machine loaded far beyond its
    cores: it only keeps a broken test from hanging, and is no speed test. */
inline constexpr int hangGuardMs = 30'000;

/** Runs the message loop until a timer of `periodMs`, started now, has fired. The framework fires
    timers in the order they fall due, so every timer of that period already running has had its next
    turn by then, however late a busy machine runs them. False when the hang guard ran out first. */
bool runOneTimerPeriod (int periodMs);

/** The first direct child of `parent` of the given type, or nullptr. */
template<typename ComponentType>
ComponentType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<ComponentType*> (child))
            return found;

    return nullptr;
}

/** Every direct child of `parent` of the given type, in z-order. */
template<typename ComponentType>
std::vector<ComponentType*> childrenOfType (juce::Component& parent)
{
    std::vector<ComponentType*> found;

    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<ComponentType*> (child))
            found.push_back (typed);

    return found;
}

/** The faceplate of a strip editor; throws when there is none, which fails the test. */
DruskStripAudioProcessorEditor::Faceplate& faceplateOf (juce::Component& editor);
} // namespace guiTests
