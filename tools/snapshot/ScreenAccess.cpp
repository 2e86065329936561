// The X headers and the framework's X11 connection, to read the screen.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ScreenAccess.h"

// Copies from the root window, not from the components, so menus and dialogs lying over the editor
// are in the picture.
juce::Image grabScreen()
{
    juce::Rectangle<int> area;
    auto& desktop = juce::Desktop::getInstance();

    // The first window replaces the empty area: united with it, a window at (100, 50) would
    // stretch the area back to (0, 0).
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isVisible() && window->getPeer() != nullptr)
            area = area.isEmpty() ? window->getPeer()->getBounds() : area.getUnion (window->getPeer()->getBounds());

    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr || area.isEmpty())
        return {};

    auto& x11 = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    const auto screen = x11.xDefaultScreen (display);
    const auto root = x11.xRootWindow (display, screen);
    // Waits until the server has handled the drawing requests sent so far.
    x11.xSync (display, False);
    // XGetImage fails for an area reaching past the screen: a window 1600 wide at x = 0 on a
    // screen of 1280 is read 1280 wide.
    area = area.getIntersection ({ 0, 0, x11.xDisplayWidth (display, screen), x11.xDisplayHeight (display, screen) });
    auto* pixels = x11.xGetImage (display, root, area.getX(), area.getY(), static_cast<unsigned int> (area.getWidth()),
                                  static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);

    if (pixels == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

    // XGetPixel counts from the corner of the copied area. The mask makes each pixel opaque:
    // 0x00336699 becomes 0xff336699.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint32> (XGetPixel (pixels, x, y)) | 0xff000000u));

    XDestroyImage (pixels);
    return image;
}

// Xlib's default handler ends the process on an error; this one, set for the whole process, lets
// it go on.
void tolerateBareXServer()
{
    juce::X11Symbols::getInstance()->xSetErrorHandler ([] (::Display*, ::XErrorEvent*)
                                                       { return 0; });
}

void movePointerTo (juce::Point<int> screenPosition)
{
    // On a connection of its own: events the framework's connection reads while it waits for an
    // answer sit in its queue unseen until the next event arrives.
    auto& x11 = *juce::X11Symbols::getInstance();
    auto* display = x11.xOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    const auto root = x11.xRootWindow (display, x11.xDefaultScreen (display));
    // With no source window the move is unconditional, and with the root as destination the
    // position counts from the screen's corner.
    x11.xWarpPointer (display, None, root, 0, 0, 0, 0, screenPosition.x, screenPosition.y);
    x11.xSync (display, False);
    x11.xCloseDisplay (display);
}
