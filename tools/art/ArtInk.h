#pragma once

#include <juce_graphics/juce_graphics.h>

/** Printed shapes as paths: text laid out by the same font engine as the editor, centred on a point,
    so the extent of what is drawn is known exactly. */
namespace artInk
{
/** The embedded typeface at a height, with extra letter spacing. */
juce::Font font (const juce::Typeface::Ptr& typeface, float height, float kerning = 0.0f);

/** The outlines of a line of text with its baseline at y = 0, starting at x. */
juce::Path text (const juce::Font& font, const juce::String& words, float x = 0.0f);

/** The same path moved so that the centre of its bounds lies on `centre`. */
juce::Path centredOn (juce::Path path, juce::Point<float> centre);

/** A stroked line as a filled outline. */
juce::Path line (juce::Point<float> from, juce::Point<float> to, float thickness, bool roundEnds = false);

/** A filled shape in one colour. */
struct Print
{
    juce::Path path;
    juce::Colour colour;
};

void draw (juce::Graphics& g, const Print& print);

/** Bounds of several prints together. */
juce::Rectangle<float> bounds (const std::vector<Print>& prints);

/** A rectangle rounded outward to hundredths of a unit, as the layout stores it. */
juce::Rectangle<float> toHundredths (juce::Rectangle<float> area);

/** The pixel rectangle that the editor takes from the art for a layout rectangle. */
juce::Rectangle<int> pixelArea (juce::Rectangle<float> area, float assetScale);
} // namespace artInk
