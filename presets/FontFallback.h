#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brannoval::presets
{

/** The font to draw a text in: `preferred` when its typeface has a glyph of its own for every
    character, otherwise a system typeface that has them, at the same point height and kerning. */
juce::Font fontForText (const juce::Font& preferred, const juce::String& text);

} // namespace brannoval::presets
