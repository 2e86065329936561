/*
 * Lets GUI tests ask the X server about windows and send it pointer, key and button input, through
 * Xlib and XTest functions found by name at run time. One table of function pointers is filled on
 * first use and shared by all connections. Each request checks its display and the pointers it
 * needs, and does nothing or gives a failure value when one is missing. Requests that send input
 * end with a sync, so the server has handled them before they return. Pressing a key takes a key
 * code, so the symbol is looked up first.
 */
#include "XServerCalls.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace guiTests
{
namespace
{
    /** The few Xlib and XTest calls the tests need, looked up once at run time as the framework does,
        so the tests link no X library. A call the libraries do not offer stays null. */
    struct Xlib
    {
        using OpenDisplay = Display* (*)(const char*);
        using CloseDisplay = int (*) (Display*);
        using GetWindowAttributes = Status (*) (Display*, Window, XWindowAttributes*);
        using DefaultRootWindow = Window (*) (Display*);
        using WarpPointer = int (*) (Display*, Window, Window, int, int, unsigned int, unsigned int, int, int);
        using Sync = int (*) (Display*, Bool);
        using KeysymToKeycode = KeyCode (*) (Display*, KeySym);
        using SetErrorHandler = XErrorHandler (*) (XErrorHandler);
        using FakeKeyEvent = int (*) (Display*, unsigned int, Bool, unsigned long);
        using FakeButtonEvent = int (*) (Display*, unsigned int, Bool, unsigned long);

        Xlib()
        {
            // The handle is never closed: the pointers taken from it stay in use until the process
            // ends.
            auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY);

            if (x11 == nullptr)
                return;

            openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
            closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
            getWindowAttributes = reinterpret_cast<GetWindowAttributes> (dlsym (x11, "XGetWindowAttributes"));
            defaultRootWindow = reinterpret_cast<DefaultRootWindow> (dlsym (x11, "XDefaultRootWindow"));
            warpPointer = reinterpret_cast<WarpPointer> (dlsym (x11, "XWarpPointer"));
            sync = reinterpret_cast<Sync> (dlsym (x11, "XSync"));
            keysymToKeycode = reinterpret_cast<KeysymToKeycode> (dlsym (x11, "XKeysymToKeycode"));
            setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler"));

            // XTest is a library of its own. Without it, window queries and pointer moves still
            // work, while key and button presses report failure or do nothing.
            if (auto* xtest = dlopen ("libXtst.so.6", RTLD_LAZY))
            {
                fakeKeyEvent = reinterpret_cast<FakeKeyEvent> (dlsym (xtest, "XTestFakeKeyEvent"));
                fakeButtonEvent = reinterpret_cast<FakeButtonEvent> (dlsym (xtest, "XTestFakeButtonEvent"));
            }
        }

        static const Xlib& get()
        {
            static const Xlib xlib;
            return xlib;
        }

        // Key lookup and key press share this condition, so a nonzero code from keyCodeOf means
        // that pressKey can send it.
        bool canPressKeys() const noexcept
        {
            return keysymToKeycode != nullptr && sync != nullptr && fakeKeyEvent != nullptr;
        }

        OpenDisplay openDisplay = nullptr;
        CloseDisplay closeDisplay = nullptr;
        GetWindowAttributes getWindowAttributes = nullptr;
        DefaultRootWindow defaultRootWindow = nullptr;
        WarpPointer warpPointer = nullptr;
        Sync sync = nullptr;
        KeysymToKeycode keysymToKeycode = nullptr;
        SetErrorHandler setErrorHandler = nullptr;
        FakeKeyEvent fakeKeyEvent = nullptr;
        FakeButtonEvent fakeButtonEvent = nullptr;
    };
} // namespace

ServerConnection::ServerConnection()
{
    const auto& x = Xlib::get();

    // The close function is required too, so no connection is opened that could not be closed. A
    // null name makes Xlib take the server from the DISPLAY variable.
    if (x.openDisplay != nullptr && x.closeDisplay != nullptr)
        display = x.openDisplay (nullptr);
}

ServerConnection::~ServerConnection()
{
    // A display that is not null proves that closeDisplay was found, so the pointer needs no check
    // here.
    if (display != nullptr)
        Xlib::get().closeDisplay (static_cast<Display*> (display));
}

bool ServerConnection::isViewable (void* nativeWindowHandle) const
{
    const auto& x = Xlib::get();

    if (display == nullptr || x.getWindowAttributes == nullptr)
        return false;

    // For a window that no longer exists the server reports an error, which ends the process under
    // Xlib's default handler. With ignoreServerErrors in force, the call returns 0 and the answer
    // is false.
    XWindowAttributes attributes {};
    return x.getWindowAttributes (static_cast<Display*> (display), reinterpret_cast<Window> (nativeWindowHandle), &attributes) != 0 && attributes.map_state == IsViewable;
}

bool ServerConnection::warpPointer (int screenX, int screenY) const
{
    const auto& x = Xlib::get();
    auto* server = static_cast<Display*> (display);

    if (server == nullptr || x.defaultRootWindow == nullptr || x.warpPointer == nullptr || x.sync == nullptr)
        return false;

    // With None as the source window the move is unconditional, and the root window as destination
    // makes the coordinates absolute.
    x.warpPointer (server, None, x.defaultRootWindow (server), 0, 0, 0, 0, screenX, screenY);
    // Waits until the server has processed the move; False keeps events that arrive meanwhile in
    // the queue.
    x.sync (server, False);
    return true;
}

unsigned int ServerConnection::keyCodeOf (unsigned long keySymbol) const
{
    const auto& x = Xlib::get();

    if (display == nullptr || ! x.canPressKeys())
        return 0;

    return x.keysymToKeycode (static_cast<Display*> (display), keySymbol);
}

void ServerConnection::pressKey (unsigned int keyCode, bool down) const
{
    const auto& x = Xlib::get();
    auto* server = static_cast<Display*> (display);

    if (server == nullptr || ! x.canPressKeys())
        return;

    // The last argument is a delay in milliseconds, and CurrentTime is 0, so the key event is sent
    // at once.
    x.fakeKeyEvent (server, keyCode, down ? True : False, CurrentTime);
    x.sync (server, False);
}

bool ServerConnection::pressButton (unsigned int button, bool down) const
{
    const auto& x = Xlib::get();
    auto* server = static_cast<Display*> (display);

    if (server == nullptr || x.fakeButtonEvent == nullptr || x.sync == nullptr)
        return false;

    x.fakeButtonEvent (server, button, down ? True : False, CurrentTime);
    x.sync (server, False);
    return true;
}

void ignoreServerErrors()
{
    // The handler holds for the whole process, so it covers the framework's connection as well.
    if (auto* set = Xlib::get().setErrorHandler)
        set ([] (Display*, XErrorEvent*)
             { return 0; });
}
} // namespace guiTests
