#pragma once

/** Requests to the X server over a connection of the tests' own, each answered before it returns: the
    answer does not wait for events this process has yet to read, and the framework's connection,
    which sends its requests only when something flushes it, plays no part. */
namespace guiTests
{
/** A connection to the X server for as long as it lives; every request fails quietly when the server
    could not be reached. */
class ServerConnection
{
public:
    ServerConnection();
    ~ServerConnection();

    ServerConnection (const ServerConnection&) = delete;
    ServerConnection& operator= (const ServerConnection&) = delete;

    /** Whether the X server shows the window: it and every window above it are mapped. */
    bool isViewable (void* nativeWindowHandle) const;

    /** Moves the pointer on the server. Once it returns, the server has sent the windows under the old
        and the new position their leave, enter and motion events. */
    bool warpPointer (int screenX, int screenY) const;

    /** The key code of an X key symbol; 0 when the keyboard has none or the server offers no way to
        press keys. */
    unsigned int keyCodeOf (unsigned long keySymbol) const;

    /** Presses or releases a key as a user's keyboard does. Once it returns, the server counts the key
        as held (or released) for every client. */
    void pressKey (unsigned int keyCode, bool down) const;

    /** Presses or releases a pointer button where the pointer is, as a user's mouse does (buttons 4
        and 5 turn the wheel); false when the server offers no way to press buttons. Once it returns,
        the server has sent the window under the pointer its button event. */
    bool pressButton (unsigned int button, bool down) const;

private:
    void* display = nullptr;
};

/** Has Xlib ignore the errors the server reports to this process instead of ending it. */
void ignoreServerErrors();
} // namespace guiTests
