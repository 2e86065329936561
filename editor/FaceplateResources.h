#pragma once

#include <juce_graphics/juce_graphics.h>

/** Access to the art, typeface and layout compiled into the plug-in. */
namespace faceplateResources
{
/** A new typeface made from the embedded Archivo Narrow Bold; every owner of text makes its own. */
juce::Typeface::Ptr makeTypeface();

/** The text of the embedded faceplate layout. */
juce::String layoutText();

/** An embedded image decoded through the image cache, so every holder shares one decoded copy. */
juce::Image image (const char* data, int size);

/** The cap photograph for a knob colour: "red", "blue", a knurl colour with a cap of its own, or the dark cap. */
juce::Image capImage (const juce::String& colour);
} // namespace faceplateResources
