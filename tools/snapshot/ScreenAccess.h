#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Moves the pointer on the display, at once: the window under it learns of it at its next events. */
void movePointerTo (juce::Point<int> screenPosition);

/** The screen's pixels over every window this process shows: the editor with its menus and dialogs
    as the X server composes them. An invalid image when the screen cannot be read. */
juce::Image grabScreen();

/** A display without a window manager lacks atoms the framework names when it opens a window; an
    application built by the framework ignores such errors, and so, once this is called, does this. */
void tolerateBareXServer();
