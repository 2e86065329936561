// The X headers and the framework's X11 connection, as its own extra modules take them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "PointerQueries.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::X11Symbols::XQueryPointer askServer = nullptr;
int questions = 0;

Bool countedQueryPointer (::Display* display, ::Window window, ::Window* root, ::Window* child, int* rootX, int* rootY, int* windowX, int* windowY, unsigned int* mask)
{
    ++questions;
    return askServer (display, window, root, child, rootX, rootY, windowX, windowY, mask);
}
} // namespace

PointerQueries::PointerQueries()
{
    // The framework asks through this table of Xlib functions, filled when it opened its connection.
    auto& x11 = *juce::X11Symbols::getInstance();
    askServer = x11.xQueryPointer;
    x11.xQueryPointer = countedQueryPointer;
    questions = 0;
}

PointerQueries::~PointerQueries()
{
    juce::X11Symbols::getInstance()->xQueryPointer = askServer;
}

int PointerQueries::count() const noexcept
{
    return questions;
}

void PointerQueries::reset() noexcept
{
    questions = 0;
}
