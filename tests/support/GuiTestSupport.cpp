#include "GuiTestSupport.h"

#include "XServerCalls.h"

#include <dlfcn.h>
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
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* set = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler")))
            set ([] (void*, void*)
                 { return 0; });
}

namespace
{
    /** The few X and XTest calls a held key needs, looked up at run time as the framework does. */
    struct XKeyboard
    {
        using OpenDisplay = void* (*)(const char*);
        using CloseDisplay = int (*) (void*);
        using KeysymToKeycode = unsigned char (*) (void*, unsigned long);
        using Sync = int (*) (void*, int);
        using FakeKeyEvent = int (*) (void*, unsigned int, int, unsigned long);

        XKeyboard()
        {
            auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY);
            auto* xtest = dlopen ("libXtst.so.6", RTLD_LAZY);

            if (x11 == nullptr || xtest == nullptr)
                return;

            openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
            closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
            keysymToKeycode = reinterpret_cast<KeysymToKeycode> (dlsym (x11, "XKeysymToKeycode"));
            sync = reinterpret_cast<Sync> (dlsym (x11, "XSync"));
            fakeKeyEvent = reinterpret_cast<FakeKeyEvent> (dlsym (xtest, "XTestFakeKeyEvent"));
        }

        bool isComplete() const
        {
            return openDisplay != nullptr && closeDisplay != nullptr && keysymToKeycode != nullptr && sync != nullptr && fakeKeyEvent != nullptr;
        }

        static const XKeyboard& get()
        {
            static const XKeyboard keyboard;
            return keyboard;
        }

        OpenDisplay openDisplay = nullptr;
        CloseDisplay closeDisplay = nullptr;
        KeysymToKeycode keysymToKeycode = nullptr;
        Sync sync = nullptr;
        FakeKeyEvent fakeKeyEvent = nullptr;
    };
} // namespace

HeldKey::HeldKey (unsigned long keySymbol)
{
    const auto& x = XKeyboard::get();

    if (! x.isComplete() || (display = x.openDisplay (nullptr)) == nullptr)
        return;

    keyCode = x.keysymToKeycode (display, keySymbol);
    press (true);
    held = keyCode != 0;
}

HeldKey::~HeldKey()
{
    if (display == nullptr)
        return;

    press (false);
    XKeyboard::get().closeDisplay (display);
}

void HeldKey::press (bool down)
{
    if (keyCode == 0)
        return;

    const auto& x = XKeyboard::get();
    x.fakeKeyEvent (display, keyCode, down ? 1 : 0, 0);
    // Once the server has answered, it counts the key as held (or released) for every client.
    x.sync (display, 0);
}

void pumpMessages (int forMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (forMs);

    for (;;)
    {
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

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
    }

    return true;
}

bool showOnScreen (juce::Component& window)
{
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return false;

    auto* handle = peer->getNativeHandle();
    const auto shown = pumpUntil ([handle]
                                  { return isViewableOnServer (handle); },
                                  10000);
    pumpMessages();
    return shown;
}

bool movePointerTo (juce::Point<int> screenPosition)
{
    if (! warpPointerOnServer (screenPosition.x, screenPosition.y))
        return false;

    pumpMessages();
    return true;
}

DruskStripAudioProcessorEditor::Faceplate& faceplateOf (juce::Component& editor)
{
    if (auto* found = findChild<DruskStripAudioProcessorEditor::Faceplate> (editor))
        return *found;

    throw std::runtime_error ("no faceplate");
}
} // namespace guiTests
