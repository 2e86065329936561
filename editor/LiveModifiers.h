#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The modifier keys held at this moment. The framework learns of Shift, Ctrl and Alt only from
    events that reach its windows, so a key pressed while the pointer rests over a window that has
    not got the keyboard focus (a plug-in window in a host, as a rule) goes unseen until the pointer
    moves; this asks the window system instead. */
namespace liveModifiers
{
juce::ModifierKeys keys();
} // namespace liveModifiers
