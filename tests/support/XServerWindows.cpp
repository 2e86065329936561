/*
 * Tells GUI tests whether the server shows a window by loading Xlib, opening a connection, reading
 * the window's attributes and closing the connection, all within one call.
 */
#include "XServerWindows.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace guiTests
{
bool isViewableOnServer (void* nativeWindowHandle)
{
    // Looked up at run time, as the framework does, so the tests link no X library.
    using OpenDisplay = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using GetWindowAttributes = Status (*) (Display*, Window, XWindowAttributes*);

    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY);

    if (x11 == nullptr)
        return false;

    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
    const auto getWindowAttributes = reinterpret_cast<GetWindowAttributes> (dlsym (x11, "XGetWindowAttributes"));
    // Opens only when all three functions were found, so the null check below covers a missing
    // function as well as an unreachable server.
    auto* display = openDisplay != nullptr && closeDisplay != nullptr && getWindowAttributes != nullptr ? openDisplay (nullptr) : nullptr;

    if (display == nullptr)
        return false;

    XWindowAttributes attributes {};
    // A status of 0 means the attributes were not filled in, so map_state counts only after a
    // nonzero one.
    const auto viewable = getWindowAttributes (display, reinterpret_cast<Window> (nativeWindowHandle), &attributes) != 0
                          && attributes.map_state == IsViewable;
    closeDisplay (display);
    return viewable;
}
} // namespace guiTests
