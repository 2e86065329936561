/*
 * Builds printed shapes as filled paths and measures them. Text and strokes become outlines first,
 * so their bounds take in whole glyphs and line thickness, and centring, drawing and measuring
 * treat them alike. Areas are rounded outward, to hundredths for the layout and to whole pixels
 * for the art, so no ink is cut off.
 */
#include "tools/art/ArtInk.h"

namespace artInk
{
juce::Font font (const juce::Typeface::Ptr& typeface, float height, float kerning)
{
    auto result = juce::Font (typeface).withHeight (height);
    // The extra spacing is a fraction of the font height, so it grows with the text.
    result.setExtraKerningFactor (kerning);
    return result;
}

juce::Path text (const juce::Font& textFont, const juce::String& words, float x)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (textFont, words, x, 0.0f);

    juce::Path path;
    glyphs.createPath (path);
    return path;
}

juce::Path centredOn (juce::Path path, juce::Point<float> centre)
{
    // Centres the visible ink, not the advance width, so blank space beside the glyphs does not
    // shift it.
    const auto offset = centre - path.getBounds().getCentre();
    path.applyTransform (juce::AffineTransform::translation (offset.x, offset.y));
    return path;
}

juce::Path line (juce::Point<float> from, juce::Point<float> to, float thickness, bool roundEnds)
{
    juce::Path centreLine;
    centreLine.startNewSubPath (from);
    centreLine.lineTo (to);

    juce::Path outline;
    // Butt ends stop at the given points; round ends reach half the thickness further.
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered,
                          roundEnds ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt)
        .createStrokedPath (outline, centreLine);
    return outline;
}

void draw (juce::Graphics& g, const Print& print)
{
    g.setColour (print.colour);
    g.fillPath (print.path);
}

juce::Rectangle<float> bounds (const std::vector<Print>& prints)
{
    juce::Rectangle<float> area;

    // The first print that has an extent sets the area; no prints give an empty rectangle.
    for (const auto& print : prints)
        area = area.isEmpty() ? print.path.getBounds() : area.getUnion (print.path.getBounds());

    return area;
}

juce::Rectangle<float> toHundredths (juce::Rectangle<float> area)
{
    const auto down = [] (float v)
    { return static_cast<float> (std::floor (static_cast<double> (v) * 100.0) / 100.0); };
    const auto up = [] (float v)
    { return static_cast<float> (std::ceil (static_cast<double> (v) * 100.0) / 100.0); };

    const auto left = down (area.getX());
    const auto top = down (area.getY());
    // Measured between the rounded edges, so the right edge cannot fall short: 1.234 to 5.671
    // becomes 1.23 to 5.68, a width of 4.45. The last rounding removes float residue.
    const auto width = static_cast<float> (std::round (static_cast<double> (up (area.getRight()) - left) * 100.0) / 100.0);
    const auto height = static_cast<float> (std::round (static_cast<double> (up (area.getBottom()) - top) * 100.0) / 100.0);
    return { left, top, width, height };
}

juce::Rectangle<int> pixelArea (juce::Rectangle<float> area, float assetScale)
{
    // Rounds edges, not sizes: at a scale of 2, x 1.23 and width 4.45 give 2.46 and 11.36, so
    // pixels 2 to 12.
    const auto x0 = static_cast<int> (std::floor (area.getX() * assetScale));
    const auto y0 = static_cast<int> (std::floor (area.getY() * assetScale));
    const auto x1 = static_cast<int> (std::ceil ((area.getX() + area.getWidth()) * assetScale));
    const auto y1 = static_cast<int> (std::ceil ((area.getY() + area.getHeight()) * assetScale));
    return juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1, y1);
}
} // namespace artInk
