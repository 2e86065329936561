#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Measures painted text the way a reader meets it: a component drawn as the screen shows it, only
    finer, and the ink of each glyph in screen pixels. */
namespace textInk
{
/** How many picture pixels stand for one screen pixel. */
inline constexpr float fineness = 4.0f;

/** Part of a component, painted `fineness` times finer than a screen at `screenScale` pixels per
    unit of the component shows it, with the colours its text is drawn in. */
struct Picture
{
    Picture (juce::Component& component, juce::Rectangle<int> area, float screenScale, juce::Colour textColour, juce::Colour groundColour);

    /** Whether the pixel is at least half way from the ground colour to the text colour, and a mix
        of the two rather than some other colour (an outline or a tick drawn beside the text). */
    bool isInk (int x, int y) const;

    /** Whether text reaches the picture's edge, where it would be cut. */
    bool inkOnEdge() const;

    /** The rows of text in the picture, top to bottom: bands of rows with ink between clear rows. */
    std::vector<juce::Rectangle<int>> lines() const;

    /** The glyphs of one line, left to right: bands of columns with ink between clear columns, each
        as tall as its own ink. */
    std::vector<juce::Rectangle<int>> glyphs (juce::Rectangle<int> line) const;

    juce::Image image;
    juce::Colour text;
    juce::Colour ground;
};

/** What is wrong with a line that should read `expected`, which starts with a capital or a digit:
    - its first glyph under 7 screen pixels, or, when it has no small letters, any letter or digit;
    - the smallest of its letters under 5 screen pixels, when it has small letters;
    - more glyphs than characters, or a last glyph too small for the letter or digit it should be
      (an ellipsis, a tick or an arrow beside the text);
    - ink on the picture's edge (the text is cut there).
    Letters and digits are the glyphs at least 40 % as tall as the tallest; glyphs that touch count
    as one, which leaves their height as it is. Empty when the line is legible. */
juce::String problemsOf (const Picture& picture, juce::Rectangle<int> line, const juce::String& expected);

/** The height of each glyph of a line in screen pixels, for a failure's message. */
juce::String heightsOf (const Picture& picture, juce::Rectangle<int> line);
} // namespace textInk
