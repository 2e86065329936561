#include "XServerCalls.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace guiTests
{
namespace
{
    /** The few Xlib calls these requests need, looked up at run time as the framework does, so the
        tests link no X library. */
    struct Xlib
    {
        using OpenDisplay = Display* (*)(const char*);
        using CloseDisplay = int (*) (Display*);
        using GetWindowAttributes = Status (*) (Display*, Window, XWindowAttributes*);
        using DefaultRootWindow = Window (*) (Display*);
        using WarpPointer = int (*) (Display*, Window, Window, int, int, unsigned int, unsigned int, int, int);
        using Sync = int (*) (Display*, Bool);

        Xlib()
        {
            auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY);

            if (x11 == nullptr)
                return;

            openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
            closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
            getWindowAttributes = reinterpret_cast<GetWindowAttributes> (dlsym (x11, "XGetWindowAttributes"));
            defaultRootWindow = reinterpret_cast<DefaultRootWindow> (dlsym (x11, "XDefaultRootWindow"));
            warpPointer = reinterpret_cast<WarpPointer> (dlsym (x11, "XWarpPointer"));
            sync = reinterpret_cast<Sync> (dlsym (x11, "XSync"));
        }

        static const Xlib& get()
        {
            static const Xlib xlib;
            return xlib;
        }

        OpenDisplay openDisplay = nullptr;
        CloseDisplay closeDisplay = nullptr;
        GetWindowAttributes getWindowAttributes = nullptr;
        DefaultRootWindow defaultRootWindow = nullptr;
        WarpPointer warpPointer = nullptr;
        Sync sync = nullptr;
    };

    /** A connection to the display for as long as it lives; null when there is none. */
    class Connection
    {
    public:
        Connection()
        {
            if (x.openDisplay != nullptr && x.closeDisplay != nullptr)
                display = x.openDisplay (nullptr);
        }

        ~Connection()
        {
            if (display != nullptr)
                x.closeDisplay (display);
        }

        Connection (const Connection&) = delete;
        Connection& operator= (const Connection&) = delete;

        const Xlib& x = Xlib::get();
        Display* display = nullptr;
    };
} // namespace

bool isViewableOnServer (void* nativeWindowHandle)
{
    const Connection connection;

    if (connection.display == nullptr || connection.x.getWindowAttributes == nullptr)
        return false;

    XWindowAttributes attributes {};
    return connection.x.getWindowAttributes (connection.display, reinterpret_cast<Window> (nativeWindowHandle), &attributes) != 0 && attributes.map_state == IsViewable;
}

bool warpPointerOnServer (int screenX, int screenY)
{
    const Connection connection;
    const auto& x = connection.x;

    if (connection.display == nullptr || x.defaultRootWindow == nullptr || x.warpPointer == nullptr || x.sync == nullptr)
        return false;

    x.warpPointer (connection.display, None, x.defaultRootWindow (connection.display), 0, 0, 0, 0, screenX, screenY);
    x.sync (connection.display, False);
    return true;
}
} // namespace guiTests
