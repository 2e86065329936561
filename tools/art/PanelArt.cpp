/*
 * Draws the faceplate in layers and measures its printing as it goes. The constructor runs
 * measureAndDraw, which builds the bare panel, adds gain scales and printed values to get
 * background, and makes lit, alternate and litAlternate from copies of the earlier layers, so the
 * order of those steps matters. The painters work in layout units under a scaling transform, while
 * clip areas and copies are in pixels. Lettering is made as paths, and the path that is drawn is
 * also the one measured: record keeps its bounds in printedTexts, and knobPrinting collects label
 * and patch rectangles per knob.
 */
#include "tools/art/PanelArt.h"

#include "editor/DialPrinting.h"

using namespace faceplateDesign;

namespace
{
const juce::Colour panelTop { 0xff35414f };
const juce::Colour panelBottom { 0xff29323d };
const juce::Colour valueInk { 0xffdba24a };
const juce::Colour litInk { 0xfffff1cc };
const juce::Colour nameInk { 0xffece3cc };
const juce::Colour tickInk { 0xe0d9cfb8 };
const juce::Colour minorTickInk { 0xb0bfb59f };
const juce::Colour dialInk { 0xff2b261a };
const juce::Colour dialRed { 0xffb3261e };
const juce::Colour limiterBlue { 0xff2f6fb8 };

// A fixed seed gives the same sequence of random numbers, so the texture does not change between
// runs.
constexpr juce::int64 textureSeed = 0x6272616e6e6f76;

// Printing sizes as font heights in layout units. The smallest window shows a layout unit as 0.75
// pixel, and a digit is about 0.53 of the font height: a 19-unit font prints 7.5-pixel digits there.
constexpr float pointerValueHeight = 19.0f;
constexpr float knurledValueHeight = 18.5f;
constexpr float pointerNameHeight = 17.0f;
constexpr float knurledNameHeight = 15.0f;
constexpr float unitHeight = 17.0f;
constexpr float controlLegendHeight = 15.0f;
constexpr float powerLegendHeight = 16.0f;
constexpr float columnHeadingHeight = 19.0f;

// The meter dials print as the editor's own dial does (editor/DialPrinting.h); the key's spacing is
// the art's alone.
constexpr float dialKeyKerning = 0.06f;
// At legible sizes the two-digit numbers crowd the right end of the reduction scale: 16 keeps its
// tick, unnumbered between 12 and 20.
constexpr float unnumberedReductionTickDb = 16.0f;

// Section titles break the frame's top line: the break must stay on the straight part of the edge.
constexpr float frameCornerRadius = 8.0f;
constexpr float titleGap = 9.0f;
constexpr float titleKerning = 0.12f;
constexpr float titleHeightAtMost = 24.0f; // the meter windows and the name plate end 13 units above the frames

// Each band heading's rules end this far either side of the band's centre, clear of the next band's.
constexpr float headingRuleReach = 52.0f;
constexpr float headingRuleGap = 7.0f;

float valueHeight (const Knob& knob)
{
    return knob.kind() == KnobKind::knurled ? knurledValueHeight : pointerValueHeight;
}

juce::AffineTransform unitsToPixels()
{
    return juce::AffineTransform::scale (assetScale);
}

juce::Rectangle<int> pixelsOf (juce::Rectangle<float> area)
{
    return artInk::pixelArea (area, assetScale);
}

// Horizontal brushing: each pixel row carries slow streaks along x, plus a fine grain.
void addMachinedTexture (juce::Image& image)
{
    juce::Random random (textureSeed);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        // The three parts stay small: row shade within 1.5, streak within 2 and weighted by 1.6,
        // grain within 1.3. Together they move a channel by at most about 6 levels.
        const auto rowShade = (random.nextFloat() - 0.5f) * 3.0f;
        auto streak = (random.nextFloat() - 0.5f) * 4.0f;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Each pixel moves the streak 1.5 percent of the way towards a fresh random target, so
            // it drifts over dozens of pixels where the grain jumps from one to the next.
            streak += ((random.nextFloat() - 0.5f) * 4.0f - streak) * 0.015f;
            const auto grain = (random.nextFloat() - 0.5f) * 2.6f;
            const auto shift = rowShade + 1.6f * streak + grain;

            // Reading the bytes as PixelARGB needs an ARGB image, which newPanelImage makes. One
            // shift for the three channels changes brightness and hardly the hue; the clamp keeps
            // a channel of 3 shifted by -5 at 0 instead of letting it wrap.
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            const auto shifted = [shift] (juce::uint8 channel)
            { return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (static_cast<float> (channel) + shift))); };
            pixel->setARGB (255, shifted (pixel->getRed()), shifted (pixel->getGreen()), shifted (pixel->getBlue()));
        }
    }
}

// Builds a screw from the bottom up: shadow, metal head lit from the upper left, darkened edge,
// rim, slot. Sizes follow radius, except the rim's line, which stays 0.6 wide.
void paintScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotDegrees)
{
    const auto head = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);

    g.setColour (juce::Colour (0x70000000));
    g.fillEllipse (head.expanded (radius * 0.22f).translated (radius * 0.12f, radius * 0.2f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe6e9ec), centre.x - radius * 0.6f, centre.y - radius * 0.7f,
                                             juce::Colour (0xff4d545c), centre.x + radius * 0.7f, centre.y + radius * 0.8f, false));
    g.fillEllipse (head);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00ffffff), centre.x, centre.y,
                                             juce::Colour (0x55000000), centre.x + radius, centre.y, true));
    g.fillEllipse (head);

    g.setColour (juce::Colour (0x90202428));
    g.drawEllipse (head.reduced (0.3f), 0.6f);

    // slotDegrees counts clockwise from the horizontal, since x takes the cosine and y grows
    // downwards; polar counts from straight up instead. The slot reaches 0.78 of the radius each
    // way, short of the rim.
    const auto along = juce::Point<float> (std::cos (juce::degreesToRadians (slotDegrees)), std::sin (juce::degreesToRadians (slotDegrees))) * (radius * 0.78f);
    g.setColour (juce::Colour (0xff1a1d21));
    g.fillPath (artInk::line (centre - along, centre + along, radius * 0.26f));
    g.setColour (juce::Colour (0x60ffffff));
    g.fillPath (artInk::line (centre - along + juce::Point<float> (0.0f, radius * 0.16f), centre + along + juce::Point<float> (0.0f, radius * 0.16f), radius * 0.06f));
}

// An engraved line: a dark groove with a lit lower edge.
void engrave (juce::Graphics& g, const juce::Path& path, float thickness)
{
    // The light stroke goes first, a little down and to the right, so the groove drawn over it
    // leaves a thin lit edge. In the other order the light would cover the groove.
    g.setColour (juce::Colour (0x5a9aa6b5));
    g.strokePath (path, juce::PathStrokeType (thickness), juce::AffineTransform::translation (0.5f, 0.6f));
    g.setColour (juce::Colour (0xb0101419));
    g.strokePath (path, juce::PathStrokeType (thickness));
}

// Draws the symbol as a thin line and returns the outline of that line, so a caller can fill and
// measure it just as it does lettering. Mark::none gives an empty path, which is why value tests
// for it first.
juce::Path markPath (Mark mark, juce::Point<float> centre)
{
    juce::Path curve;
    const float w = 11.0f, h = 6.5f;

    switch (mark)
    {
        // y grows downwards, so 0 is the top of the curve and h its foot: this one starts high at
        // the left and steps down to the right.
        case Mark::lowShelf:
            curve.startNewSubPath (0.0f, 0.0f);
            curve.lineTo (w * 0.25f, 0.0f);
            curve.cubicTo (w * 0.5f, 0.0f, w * 0.5f, h, w * 0.75f, h);
            curve.lineTo (w, h);
            break;
        case Mark::highShelf:
            curve.startNewSubPath (0.0f, h);
            curve.lineTo (w * 0.25f, h);
            curve.cubicTo (w * 0.5f, h, w * 0.5f, 0.0f, w * 0.75f, 0.0f);
            curve.lineTo (w, 0.0f);
            break;
        case Mark::wideBell:
            curve.startNewSubPath (0.0f, h);
            curve.cubicTo (w * 0.3f, h, w * 0.3f, 0.0f, w * 0.5f, 0.0f);
            curve.cubicTo (w * 0.7f, 0.0f, w * 0.7f, h, w, h);
            break;
        case Mark::narrowBell:
            curve.startNewSubPath (0.0f, h);
            curve.lineTo (w * 0.32f, h);
            curve.cubicTo (w * 0.46f, h, w * 0.46f, 0.0f, w * 0.5f, 0.0f);
            curve.cubicTo (w * 0.54f, 0.0f, w * 0.54f, h, w * 0.68f, h);
            curve.lineTo (w, h);
            break;
        case Mark::none:
            break;
    }

    juce::Path outline;
    juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, curve);
    return artInk::centredOn (outline, centre);
}

// The scale is even in amplitude, not in VU. Amplitude runs from 0.1 at -20 VU to about 1.4125 at
// +3, so 0 VU lies (1 - 0.1) / 1.3125 = 0.686 of the way, at about 22.3 degrees.
float volumeUnitAngle (float vu)
{
    const auto low = std::pow (10.0f, vuMin / 20.0f);
    const auto f = (std::pow (10.0f, vu / 20.0f) - low) / (std::pow (10.0f, vuMax / 20.0f) - low);
    return -meterSweepDegrees + 2.0f * meterSweepDegrees * f;
}

juce::Path arc (juce::Point<float> centre, float radius, float fromDegrees, float toDegrees)
{
    juce::Path path;
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f,
                        juce::degreesToRadians (fromDegrees), juce::degreesToRadians (toDegrees), true);
    return path;
}

// Edge shading and a diagonal reflection, as the glass over the code's own dial draws them.
void paintGlass (juce::Graphics& g, juce::Rectangle<float> face, float k)
{
    const auto edgeShade = [&g, face] (juce::Colour colour, float depth)
    {
        const auto clear = colour.withAlpha (0.0f);
        g.setGradientFill (juce::ColourGradient (colour, 0.0f, face.getY(), clear, 0.0f, face.getY() + depth, false));
        g.fillRect (face.withHeight (depth));
        g.setGradientFill (juce::ColourGradient (colour, 0.0f, face.getBottom(), clear, 0.0f, face.getBottom() - depth, false));
        g.fillRect (face.withTrimmedTop (face.getHeight() - depth));
        g.setGradientFill (juce::ColourGradient (colour, face.getX(), 0.0f, clear, face.getX() + depth, 0.0f, false));
        g.fillRect (face.withWidth (depth));
        g.setGradientFill (juce::ColourGradient (colour, face.getRight(), 0.0f, clear, face.getRight() - depth, 0.0f, false));
        g.fillRect (face.withTrimmedLeft (face.getWidth() - depth));
    };

    edgeShade (juce::Colour (0x59785a0a), 18.0f * k);
    edgeShade (juce::Colour (0x80000000), 8.0f * k);

    // d and n are unit vectors at right angles, d sloping 22 degrees down to the right. z is the
    // face's extent along d, so its corners lie between -0.5z and 0.5z from the centre. The
    // reflection ends at -0.215z and so covers the upper left 28 percent of that span. Its other
    // sides lie far outside the face, so the caller must have clipped to it.
    const juce::Point<float> d { 0.9271839f, 0.3746066f }, n { -0.3746066f, 0.9271839f };
    const auto z = std::abs (face.getWidth() * d.x) + std::abs (face.getHeight() * d.y);
    const auto a = face.getCentre() - d * (0.215f * z);
    juce::Path reflection;
    reflection.addQuadrilateral (a.x + 2 * z * n.x, a.y + 2 * z * n.y, a.x - 2 * z * n.x, a.y - 2 * z * n.y,
                                 a.x - 2 * z * n.x - 2 * z * d.x, a.y - 2 * z * n.y - 2 * z * d.y,
                                 a.x + 2 * z * n.x - 2 * z * d.x, a.y + 2 * z * n.y - 2 * z * d.y);
    g.setColour (juce::Colour (0x33ffffff));
    g.fillPath (reflection);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x1fffffff), 0.0f, face.getY(),
                                             juce::Colour (0x00ffffff), 0.0f, face.getY() + 0.3f * face.getHeight(), false));
    g.fillRect (face.withHeight (0.3f * face.getHeight()));
}

// Lit printing glows a little into the panel around it.
void drawLit (juce::Graphics& g, const juce::Path& path)
{
    // Two faint strokes, the wider first, make a halo under the filled letter. The wider one
    // reaches 1.3 units beyond the ink, which fits in the 3-unit margin measureAndDraw gives the
    // lit areas.
    g.setColour (juce::Colour (0x1cffb040));
    g.strokePath (path, juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0x30ffc060));
    g.strokePath (path, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (litInk);
    g.fillPath (path);
}

void copyInside (juce::Image& target, const juce::Image& source, const juce::RectangleList<int>& pixelAreas)
{
    // Copies pixel for pixel, with no transform, because both images have the panel's size and the
    // areas are in pixels. Outside the areas the target keeps what it had, which for a new panel
    // image is full transparency.
    juce::Graphics g (target);
    g.reduceClipRegion (pixelAreas);
    g.drawImageAt (source, 0, 0);
}
} // namespace

PanelArt::PanelArt (juce::Typeface::Ptr faceplateTypeface) :
    typeface (std::move (faceplateTypeface))
{
    measureAndDraw();
}

juce::Image PanelArt::newPanelImage() const
{
    // At 1600 by 720 units and two pixels per unit this is 3200 by 1440. The final true clears the
    // image to transparent, which the overlay images rely on where nothing is copied in.
    return juce::Image (juce::Image::ARGB, juce::roundToInt (width * assetScale), juce::roundToInt (height * assetScale), true);
}

void PanelArt::paintPanel (juce::Graphics& g) const
{
    g.setGradientFill (juce::ColourGradient (panelTop, 0.0f, 0.0f, panelBottom, 0.0f, height, false));
    g.fillRect (0.0f, 0.0f, width, height);
}

void PanelArt::paintNamePlate (juce::Graphics& g) const
{
    const juce::Rectangle<float> plate { 330.0f, 21.0f, 372.0f, 124.0f };

    g.setColour (juce::Colour (0x66000000));
    g.fillRoundedRectangle (plate.translated (1.2f, 2.0f).expanded (1.5f), 7.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc9ced4), plate.getX(), plate.getY(),
                                             juce::Colour (0xff6c747d), plate.getRight(), plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 6.0f);

    const auto inner = plate.reduced (6.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d242c), 0.0f, inner.getY(),
                                             juce::Colour (0xff12171c), 0.0f, inner.getBottom(), false));
    g.fillRoundedRectangle (inner, 3.0f);
    g.setColour (juce::Colour (0xc0000000));
    g.drawRoundedRectangle (inner, 3.0f, 1.0f);

    for (const auto corner : { inner.getTopLeft(), inner.getTopRight(), inner.getBottomLeft(), inner.getBottomRight() })
    {
        // Steps diagonally from the inner corner towards the middle: the top left corner at (336,
        // 27) puts its screw at (345, 36).
        const juce::Point<float> inward { corner.x < plate.getCentreX() ? 9.0f : -9.0f, corner.y < plate.getCentreY() ? 9.0f : -9.0f };
        paintScrew (g, corner + inward, 3.6f, 30.0f);
    }

    const auto brand = artInk::centredOn (artInk::text (artInk::font (typeface, 66.0f, 0.02f), "Brannoval"), { plate.getCentreX(), 73.0f });
    g.setColour (juce::Colour (0x80000000));
    g.fillPath (brand, juce::AffineTransform::translation (0.8f, 1.2f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffbf3dc), 0.0f, brand.getBounds().getY(),
                                             juce::Colour (0xffd8c9a4), 0.0f, brand.getBounds().getBottom(), false));
    g.fillPath (brand);

    const auto model = artInk::centredOn (artInk::text (artInk::font (typeface, 20.0f, 0.34f), "Channel Strip"), { plate.getCentreX(), 120.0f });
    g.setColour (valueInk);
    g.fillPath (model);

    // The rules fill the space the words leave: they stop 14 units short of the measured lettering
    // and 24 from the inner field's sides. A height of 1.2 starting at 119.4 puts them on the
    // words' centre line at 120.
    const auto modelBounds = model.getBounds();
    g.fillRect (juce::Rectangle<float> (inner.getX() + 24.0f, 119.4f, modelBounds.getX() - 14.0f - inner.getX() - 24.0f, 1.2f));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (modelBounds.getRight() + 14.0f, 119.4f, inner.getRight() - 24.0f, 120.6f));
}

void PanelArt::paintMeterWindow (juce::Graphics& g, const MeterDesign& meter, bool volumeUnits)
{
    g.setColour (juce::Colour (0x70000000));
    g.fillRoundedRectangle (meter.rect.translated (1.0f, 2.5f).expanded (2.0f), 12.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff434c57), 0.0f, meter.rect.getY(),
                                             juce::Colour (0xff0d1115), 0.0f, meter.rect.getBottom(), false));
    g.fillRoundedRectangle (meter.rect, 10.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b0e12), 0.0f, meter.rect.getY(),
                                             juce::Colour (0xff2a3139), 0.0f, meter.rect.getBottom(), false));
    g.fillRoundedRectangle (meter.rect.reduced (2.0f), 8.5f);

    // From here to the end of the method drawing is clipped to the rounded face. The glass depends
    // on it, since its reflection is drawn far larger than the face. The saved state gives the
    // caller its own clip back.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path faceShape;
    faceShape.addRoundedRectangle (meter.face, 5.0f);
    g.reduceClipRegion (faceShape);

    const auto& face = meter.face;
    // The paper is brightest at the middle, 88 percent of the way down, and darkens outwards until
    // 0.55 of the face's width.
    juce::ColourGradient paper (juce::Colour (0xfffff6cf), face.getCentreX(), face.getY() + 0.88f * face.getHeight(),
                                juce::Colour (0xff9c7a38), face.getCentreX() + 0.55f * face.getWidth(), face.getY() + 0.88f * face.getHeight(), true);
    paper.addColour (0.38, juce::Colour (0xfff6df9c));
    paper.addColour (0.72, juce::Colour (0xffdcbb6c));
    g.setGradientFill (paper);
    g.fillRect (face);

    if (volumeUnits)
        paintVolumeScale (g, meter);
    else
        paintReductionScale (g, meter);

    paintGlass (g, face, face.getWidth() / dialPrinting::designWidth);
}

void PanelArt::paintReductionScale (juce::Graphics& g, const MeterDesign& meter)
{
    // k converts the dial's design units to the size of this face, so radii, line widths and font
    // heights grow or shrink together.
    const auto k = meter.face.getWidth() / dialPrinting::designWidth;
    const auto& ticks = reductionTicksDb();
    // Ticks stand at equal angles by position in the list, whatever their values: five of them
    // would be at -60, -30, 0, 30 and 60 degrees. At least two are needed, since the step divides
    // by the count less one.
    const auto angleOf = [&ticks] (size_t i)
    { return -meterSweepDegrees + 2.0f * meterSweepDegrees * static_cast<float> (i) / static_cast<float> (ticks.size() - 1); };

    g.setColour (dialInk);
    g.strokePath (arc (meter.pivot, 98.0f * k, -meterSweepDegrees, meterSweepDegrees), juce::PathStrokeType (1.5f * k));

    const auto numberFont = artInk::font (typeface, dialPrinting::numberHeight * k, dialPrinting::numberKerning);

    for (size_t i = 0; i < ticks.size(); ++i)
    {
        const auto a = angleOf (i);
        g.fillPath (artInk::line (polar (meter.pivot, 98.0f * k, a), polar (meter.pivot, 86.0f * k, a), 1.6f * k));
        const auto number = juce::String (juce::roundToInt (ticks[i]));

        // The exact float comparison works because 16 has an exact float value. The tick itself is
        // already drawn above, so just its number is left out.
        if (ticks[i] != unnumberedReductionTickDb)
            printOnDial (g, "meter", PrintedText::Kind::dialValue, number, artInk::centredOn (artInk::text (numberFont, number), polar (meter.pivot, dialPrinting::numberRadius * k, a)));

        if (i + 1 < ticks.size())
        {
            const auto half = 0.5f * (a + angleOf (i + 1));
            g.fillPath (artInk::line (polar (meter.pivot, 98.0f * k, half), polar (meter.pivot, 92.0f * k, half), 1.2f * k));
        }
    }

    const auto captionFont = artInk::font (typeface, dialPrinting::wordHeight * k, dialPrinting::captionKerning);
    printOnDial (g, "meter", PrintedText::Kind::dialWord, "GAIN REDUCTION",
                 artInk::centredOn (artInk::text (captionFont, "GAIN REDUCTION"), { meter.face.getX() + 142.0f * k, meter.face.getY() + dialPrinting::captionY * k }));

    const auto keyFont = artInk::font (typeface, dialPrinting::wordHeight * k, dialKeyKerning);
    const auto keyY = meter.face.getY() + dialPrinting::keyY * k;
    auto x = meter.face.getX() + 12.0f * k;

    // Lays out the colour key from left to right: a dash of 12 design units, a gap of 4, then the
    // word. x then moves to 9 units past the word's measured right edge, so a longer word shifts
    // what follows by itself.
    for (const auto& [word, colour] : { std::pair<const char*, juce::Colour> { "COMP", dialRed }, { "LIMIT", limiterBlue } })
    {
        g.setColour (colour);
        g.fillPath (artInk::line ({ x, keyY }, { x + 12.0f * k, keyY }, 2.4f * k, true));
        auto words = artInk::text (keyFont, word);
        words = artInk::centredOn (words, { x + 16.0f * k + words.getBounds().getWidth() * 0.5f, keyY });
        // The dash changed the colour, and printOnDial fills with whatever is set. The dB after
        // the loop relies on this ink as well.
        g.setColour (dialInk);
        printOnDial (g, "meter", PrintedText::Kind::dialWord, word, words);
        x = words.getBounds().getRight() + 9.0f * k;
    }

    auto unit = artInk::text (artInk::font (typeface, dialPrinting::wordHeight * k), "dB");
    printOnDial (g, "meter", PrintedText::Kind::dialWord, "dB", artInk::centredOn (unit, { meter.face.getX() + 272.0f * k - unit.getBounds().getWidth() * 0.5f, keyY }));
}

void PanelArt::paintVolumeScale (juce::Graphics& g, const MeterDesign& meter)
{
    const auto k = meter.face.getWidth() / dialPrinting::designWidth;

    g.setColour (dialInk);
    g.strokePath (arc (meter.pivot, 98.0f * k, volumeUnitAngle (vuMin), volumeUnitAngle (0.0f)), juce::PathStrokeType (1.5f * k));
    g.setColour (dialRed);
    g.strokePath (arc (meter.pivot, 98.0f * k, volumeUnitAngle (0.0f), volumeUnitAngle (vuMax)), juce::PathStrokeType (1.5f * k));
    // This band covers radii 92.5 to 97.5 and the thin arc above covers 97.25 to 98.75, so the two
    // join into one red zone.
    g.strokePath (arc (meter.pivot, 95.0f * k, volumeUnitAngle (0.0f), volumeUnitAngle (vuMax)), juce::PathStrokeType (5.0f * k));

    const auto numberFont = artInk::font (typeface, dialPrinting::numberHeight * k, dialPrinting::numberKerning);

    for (const auto vu : { -20.0f, -10.0f, -7.0f, -5.0f, -3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f })
    {
        const auto a = volumeUnitAngle (vu);
        // Red begins at 0 itself: comparing with -0.5 puts 0 on the red side while -1 stays dark.
        g.setColour (vu > -0.5f ? dialRed : dialInk);
        g.fillPath (artInk::line (polar (meter.pivot, 98.0f * k, a), polar (meter.pivot, 86.0f * k, a), 1.6f * k));
        // The numbers carry no sign, so -20 prints as 20; the minus and plus beyond the ends of
        // the scale tell the sides apart.
        const auto number = juce::String (std::abs (juce::roundToInt (vu)));
        printOnDial (g, "outputMeter", PrintedText::Kind::dialValue, number, artInk::centredOn (artInk::text (numberFont, number), polar (meter.pivot, dialPrinting::numberRadius * k, a)));
    }

    // Unnumbered ticks halfway in VU between the numbered ones, such as -8.5 between -10 and -7.
    // Because the scale is not even in VU, they do not fall at the middle angle. None of them is
    // 0, so a plain test for above 0 splits the colours.
    for (const auto vu : { -15.0f, -8.5f, -6.0f, -4.0f, -2.5f, -1.5f, -0.5f, 0.5f, 1.5f, 2.5f })
    {
        const auto a = volumeUnitAngle (vu);
        g.setColour (vu > 0.0f ? dialRed : dialInk);
        g.fillPath (artInk::line (polar (meter.pivot, 98.0f * k, a), polar (meter.pivot, 92.0f * k, a), 1.2f * k));
    }

    const auto signFont = artInk::font (typeface, 15.0f * k);
    g.setColour (dialInk);
    // The signs stand 6 degrees beyond the ends of the scale, at -66 and 66. They are filled
    // directly and not through printOnDial, so they leave no entry in printedTexts.
    g.fillPath (artInk::centredOn (artInk::text (signFont, juce::CharPointer_UTF8 ("\xe2\x88\x92")), polar (meter.pivot, 106.0f * k, volumeUnitAngle (vuMin) - 6.0f)));
    g.setColour (dialRed);
    g.fillPath (artInk::centredOn (artInk::text (signFont, "+"), polar (meter.pivot, 106.0f * k, volumeUnitAngle (vuMax) + 6.0f)));

    g.setColour (dialInk);
    printOnDial (g, "outputMeter", PrintedText::Kind::dialWord, "VU",
                 artInk::centredOn (artInk::text (artInk::font (typeface, 22.0f * k, 0.06f), "VU"), { meter.face.getX() + 142.0f * k, meter.face.getY() + 93.0f * k }));
}

void PanelArt::printOnDial (juce::Graphics& g, const juce::String& owner, PrintedText::Kind kind, const juce::String& text, const juce::Path& ink)
{
    g.fillPath (ink);
    record (owner, kind, text, ink);
}

float PanelArt::sectionTitleHeight() const
{
    // One size for every title: the largest at which each still fits its frame. Text width grows in
    // proportion to the font height, so one measurement per title gives its limit.
    constexpr float referenceHeight = 100.0f;
    // Starts from the largest size allowed, which a title can lower but not raise, so the tightest
    // frame decides for all.
    auto titleHeight = titleHeightAtMost;

    for (const auto& section : sections())
    {
        // What is left of the straight top edge after both corners and gaps: a frame 200 wide
        // leaves 200 - 2 * (8 + 9) = 166. A title measuring 820 at height 100 then fits at up to
        // 100 * 166 / 820 = 20.24.
        const auto room = section.rect.getWidth() - 2.0f * (frameCornerRadius + titleGap);
        const auto widthAtReference = artInk::text (artInk::font (typeface, referenceHeight, titleKerning), section.title).getBounds().getWidth();
        titleHeight = juce::jmin (titleHeight, referenceHeight * room / widthAtReference);
    }

    // Rounds down to a quarter unit, 20.24 to 20.0, because rounding up could push the tightest
    // title past its room.
    return std::floor (titleHeight * 4.0f) / 4.0f;
}

juce::Path PanelArt::sectionTitle (const Section& section, float titleHeight) const
{
    // Centred on the frame's top line by the capitals, so that a tail (the Q) does not lift a title.
    const auto titleFont = artInk::font (typeface, titleHeight, titleKerning);
    auto title = artInk::text (titleFont, section.title);
    // The baseline is at y 0, so the top of an H is negative and its negation is the capitals'
    // height. With a height of 16 the baseline lands 8 below the frame's line and the capitals
    // reach 8 above it.
    const auto capitalHeight = -artInk::text (titleFont, "H").getBounds().getY();
    title.applyTransform (juce::AffineTransform::translation (section.rect.getCentreX() - title.getBounds().getCentreX(),
                                                              section.rect.getY() + 0.5f * capitalHeight));
    return title;
}

void PanelArt::paintSections (juce::Graphics& g)
{
    const auto titleHeight = sectionTitleHeight();

    for (const auto& section : sections())
    {
        g.setColour (juce::Colour (0x14000000));
        g.fillRoundedRectangle (section.rect, frameCornerRadius);

        const auto gap = sectionTitle (section, titleHeight).getBounds().expanded (titleGap, 0.0f);

        juce::Path frame;
        frame.addRoundedRectangle (section.rect, frameCornerRadius);

        juce::Graphics::ScopedSaveState state (g);
        // Clips away a strip 12 units high across the frame's top line, as wide as the title with
        // its gaps and grown to whole units, so the groove is not engraved there. The saved state
        // ends with this pass of the loop, which keeps the hole from cutting the next frame.
        g.excludeClipRegion (gap.withY (section.rect.getY() - 6.0f).withHeight (12.0f).getSmallestIntegerContainer());
        engrave (g, frame, 1.3f);
    }

    // Titles go on in a second pass, so no later frame's fill or groove can lie over an earlier
    // title. They belong to no parameter, hence the empty owner.
    for (const auto& section : sections())
    {
        const auto title = sectionTitle (section, titleHeight);
        g.setColour (juce::Colour (0x70000000));
        g.fillPath (title, juce::AffineTransform::translation (0.5f, 0.8f));
        g.setColour (nameInk);
        g.fillPath (title);
        record ({}, PrintedText::Kind::sectionTitle, section.title, title);
    }

    const auto headingFont = artInk::font (typeface, columnHeadingHeight, 0.14f);

    for (const auto& heading : columnHeadings())
    {
        const auto words = artInk::centredOn (artInk::text (headingFont, heading.text), heading.centre);
        g.setColour (nameInk);
        g.fillPath (words);
        record ({}, PrintedText::Kind::columnHeading, heading.text, words);

        // The rules run from the fixed reach to 7 units short of the measured words. Words 40 wide
        // leave 52 - 20 - 7 = 25 units of rule on each side.
        const auto printed = words.getBounds();
        g.setColour (valueInk.withAlpha (0.7f));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (heading.centre.x - headingRuleReach, heading.centre.y - 0.5f, printed.getX() - headingRuleGap, heading.centre.y + 0.5f));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (printed.getRight() + headingRuleGap, heading.centre.y - 0.5f, heading.centre.x + headingRuleReach, heading.centre.y + 0.5f));
    }
}

void PanelArt::paintSeat (juce::Graphics& g, const Knob& knob) const
{
    // The seat ends just inside the ticks: at scale 1 a pointer seat of 47.5 leaves 1.5 units
    // before ticks that begin at 49, and a knurled one of 45 leaves 5 before 50.
    const auto radius = (knob.kind() == KnobKind::pointer ? pointerSeatRadius : knurledSeatRadius) * knob.scale;
    const auto seat = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (knob.centre);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff181d23), knob.centre.x, knob.centre.y,
                                             juce::Colour (0xff0a0c0f), knob.centre.x + radius, knob.centre.y, true));
    g.fillEllipse (seat);

    // A recess: shaded along its upper rim, catching the light along its lower rim.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff030405), 0.0f, seat.getY(),
                                             juce::Colour (0xff7d8896), 0.0f, seat.getBottom(), false));
    g.drawEllipse (seat.expanded (0.5f), 1.3f);
}

// Makes the ticks without painting them, since measureAndDraw also needs their bounds for patches.
// degrees must hold at least count angles. Lengths follow the knob's scale, line widths do not; a
// knurled knob's ticks run from 50 to 58 whether major or not.
std::vector<artInk::Print> PanelArt::ticks (const Knob& knob, size_t count, const std::vector<float>& degrees, bool major) const
{
    std::vector<artInk::Print> prints;
    const auto inner = (knob.kind() == KnobKind::knurled ? 50.0f : (major ? majorTickInner : minorTickInner)) * knob.scale;
    const auto outer = (knob.kind() == KnobKind::knurled ? 58.0f : (major ? majorTickOuter : minorTickOuter)) * knob.scale;

    for (size_t i = 0; i < count; ++i)
        prints.push_back ({ artInk::line (polar (knob.centre, inner, degrees[i]), polar (knob.centre, outer, degrees[i]), major ? 1.5f : 1.1f),
                            major ? tickInk : minorTickInk });

    return prints;
}

std::vector<artInk::Print> PanelArt::scaleTicks (const Knob& knob) const
{
    std::vector<float> majors, minors;

    for (size_t i = 0; i < knob.values.size(); ++i)
        majors.push_back (knob.labelAngle (i));

    // A knob without printed values still shows the start, middle and end of its sweep, at -135, 0
    // and 135 degrees.
    if (knob.values.empty())
        majors = { -sweepDegrees, 0.0f, sweepDegrees };

    // Pointer knobs get a minor tick at the middle angle between neighbours: majors at -135, 0 and
    // 135 give minors at -67.5 and 67.5. Writing i + 1 on the left avoids subtracting from an
    // unsigned size, which would wrap on an empty list.
    if (knob.kind() == KnobKind::pointer)
        for (size_t i = 0; i + 1 < majors.size(); ++i)
            minors.push_back (0.5f * (majors[i] + majors[i + 1]));

    auto prints = ticks (knob, majors.size(), majors, true);
    const auto minorPrints = ticks (knob, minors.size(), minors, false);
    prints.insert (prints.end(), minorPrints.begin(), minorPrints.end());
    return prints;
}

// Sets name and unit as one line and centres the pair below the knob. The name is the first print
// and the unit, if any, the second; recordLegend depends on that order. The name is a parameter
// because the threshold scale prints THRESH in place of the knob's own.
std::vector<artInk::Print> PanelArt::legend (const Knob& knob, const juce::String& name, const juce::String& unit) const
{
    const auto knurled = knob.kind() == KnobKind::knurled;
    const auto nameFont = artInk::font (typeface, knurled ? knurledNameHeight : pointerNameHeight, 0.1f);
    const auto unitFont = artInk::font (typeface, unitHeight, 0.04f);

    auto namePath = artInk::text (nameFont, name);
    juce::Path unitPath;

    if (unit.isNotEmpty())
        unitPath = artInk::text (unitFont, unit, namePath.getBounds().getRight() + 4.0f);

    auto whole = namePath;
    whole.addPath (unitPath);
    // 180 degrees is straight down, so at scale 1 a pointer knob's legend is centred 78.95 units
    // below the knob's centre. One offset, taken from the joint bounds, moves both paths; centring
    // them one by one would print them on top of each other.
    const auto centre = polar (knob.centre, (knurled ? knurledLegendRadius : pointerLegendRadius) * knob.scale, 180.0f);
    const auto offset = centre - whole.getBounds().getCentre();
    const auto move = juce::AffineTransform::translation (offset.x, offset.y);
    namePath.applyTransform (move);
    unitPath.applyTransform (move);

    std::vector<artInk::Print> prints { { namePath, nameInk } };

    if (! unitPath.isEmpty())
        prints.push_back ({ unitPath, valueInk });

    return prints;
}

void PanelArt::record (const juce::String& owner, PrintedText::Kind kind, const juce::String& text, const juce::Path& ink, bool onThresholdArt)
{
    printedTexts.push_back ({ owner, kind, text, ink.getBounds(), onThresholdArt });
}

void PanelArt::recordLegend (const std::vector<artInk::Print>& prints, const Knob& knob, const juce::String& name, bool onThresholdArt)
{
    record (brannoval::idOf (knob.param), PrintedText::Kind::name, name, prints[0].path, onThresholdArt);

    // The second print is there just when the unit had something to draw, so the size is tested
    // before the index is used.
    if (prints.size() > 1)
        record (brannoval::idOf (knob.param), PrintedText::Kind::unit, knob.unit, prints[1].path, onThresholdArt);
}

void PanelArt::paintLegend (juce::Graphics& g, const Knob& knob)
{
    const auto prints = legend (knob, knob.name, knob.unit);

    for (const auto& print : prints)
        artInk::draw (g, print);

    recordLegend (prints, knob, knob.name, false);
}

artInk::Print PanelArt::value (const Knob& knob, const PrintedValue& printed, float radius, float degrees, juce::Colour colour) const
{
    // radius comes in units of the knob's scale and is multiplied here, so 69 at a scale of 0.8
    // becomes 55.2 layout units. The font height is not scaled, so values keep their size on small
    // knobs. A mark, when there is one, takes the place of the text.
    const auto centre = polar (knob.centre, radius * knob.scale, degrees);

    if (printed.mark != Mark::none)
        return { markPath (printed.mark, centre), colour };

    return { artInk::centredOn (artInk::text (artInk::font (typeface, valueHeight (knob)), printed.text), centre), colour };
}

void PanelArt::paintControlLegends (juce::Graphics& g)
{
    const auto legendFont = artInk::font (typeface, controlLegendHeight, 0.08f);
    const auto captionFont = artInk::font (typeface, controlLegendHeight, 0.14f);
    const auto powerFont = artInk::font (typeface, powerLegendHeight, 0.2f);

    for (const auto& button : buttons())
    {
        g.setColour (juce::Colour (0xb00c1014));
        g.fillRoundedRectangle (button.rect.expanded (3.0f), 7.0f);
        g.setColour (juce::Colour (0x307d8896));
        g.drawRoundedRectangle (button.rect.expanded (3.5f).translated (0.0f, 0.6f), 7.5f, 0.8f);

        // The path is made once to learn its width, then placed with its left edge 10 units right
        // of the button; half the width is added because centredOn works from the middle.
        auto in = artInk::text (legendFont, "IN");
        in = artInk::centredOn (in, { button.rect.getRight() + 10.0f + 0.5f * in.getBounds().getWidth(), button.rect.getCentreY() });
        g.setColour (nameInk);
        g.fillPath (in);
        record (brannoval::idOf (button.param), PrintedText::Kind::controlLegend, "IN", in);

        if (button.caption.isNotEmpty())
        {
            const auto caption = artInk::centredOn (artInk::text (captionFont, button.caption), { button.rect.getCentreX(), button.rect.getY() - 12.0f });
            g.setColour (valueInk);
            g.fillPath (caption);
            record (brannoval::idOf (button.param), PrintedText::Kind::controlLegend, button.caption, caption);
        }
    }

    for (const auto& lever : switches())
    {
        // The slot's shape tells the direction, and a square would count as vertical. The vertical
        // branch also prints the word POWER, so another vertical switch would get it too.
        const auto horizontal = lever.slot.getWidth() > lever.slot.getHeight();
        const auto& slot = lever.slot;

        juce::Path groove;
        groove.addRoundedRectangle (slot.reduced (horizontal ? 2.0f : 8.0f, horizontal ? 8.0f : 2.0f), 9.0f);
        engrave (g, groove, 1.0f);

        auto off = artInk::text (legendFont, lever.offLegend);
        auto on = artInk::text (legendFont, lever.onLegend);

        if (! horizontal)
        {
            off = artInk::centredOn (off, { slot.getRight() + 12.0f + 0.5f * off.getBounds().getWidth(), slot.getY() + 9.0f });
            on = artInk::centredOn (on, { slot.getRight() + 12.0f + 0.5f * on.getBounds().getWidth(), slot.getBottom() - 9.0f });
            const auto power = artInk::centredOn (artInk::text (powerFont, "POWER"), { slot.getCentreX(), slot.getY() - 29.0f });
            g.setColour (nameInk);
            g.fillPath (power);
            record (brannoval::idOf (lever.param), PrintedText::Kind::controlLegend, "POWER", power);
        }
        else if (lever.legendsAbove)
        {
            // Set again in the wider spaced caption font, replacing the paths made above, and
            // centred 6 units in from the slot's ends.
            off = artInk::text (captionFont, lever.offLegend);
            on = artInk::text (captionFont, lever.onLegend);
            off = artInk::centredOn (off, { slot.getX() + 6.0f, slot.getY() - 9.0f });
            on = artInk::centredOn (on, { slot.getRight() - 6.0f, slot.getY() - 9.0f });
        }
        else
        {
            off = artInk::centredOn (off, { slot.getX() - 8.0f - 0.5f * off.getBounds().getWidth(), slot.getCentreY() });
            on = artInk::centredOn (on, { slot.getRight() + 8.0f + 0.5f * on.getBounds().getWidth(), slot.getCentreY() });
        }

        g.setColour (valueInk);
        g.fillPath (off);
        g.fillPath (on);
        record (brannoval::idOf (lever.param), PrintedText::Kind::controlLegend, lever.offLegend, off);
        record (brannoval::idOf (lever.param), PrintedText::Kind::controlLegend, lever.onLegend, on);
    }
}

// Builds the images from copies of one another: bare, then gainScales, then background and lit;
// alternate and litAlternate go back to bare. Measuring happens along the way, and the threshold
// part reads labels that the background part stored, so the parts cannot trade places.
void PanelArt::measureAndDraw()
{
    const auto& design = knobs();
    // Entries are made up front, so index k means the same knob here and in the layout writer.
    knobPrinting.resize (design.size());

    // Layer 0: the panel with everything that no overlay replaces.
    auto bare = newPanelImage();
    {
        juce::Graphics g (bare);
        g.addTransform (unitsToPixels());
        paintPanel (g);
    }
    // Brushes the plain panel before anything is mounted on it; run later, it would also streak
    // screws, dials and lettering. The block above ends its Graphics first, because this call
    // works on the pixels directly.
    addMachinedTexture (bare);
    {
        juce::Graphics g (bare);
        g.addTransform (unitsToPixels());

        const juce::Rectangle<float> leftEar { 0.0f, 0.0f, 62.0f, height }, rightEar { width - 62.0f, 0.0f, 62.0f, height };

        for (const auto& ear : { leftEar, rightEar })
        {
            g.setColour (juce::Colour (0x0cffffff));
            g.fillRect (ear);
            juce::Path edge;
            // The groove runs along the ear's inner side, at x 62 on the left and 1538 on the
            // right. The comparison with 0 is exact because the left ear is built from a literal
            // 0.
            edge.startNewSubPath (ear.getX() == 0.0f ? ear.getRight() : ear.getX(), 4.0f);
            edge.lineTo (ear.getX() == 0.0f ? ear.getRight() : ear.getX(), height - 4.0f);
            engrave (g, edge, 1.2f);

            for (const auto y : { 58.0f, height - 58.0f })
            {
                const auto hole = juce::Rectangle<float> (20.0f, 34.0f).withCentre ({ ear.getCentreX(), y });
                g.setColour (juce::Colour (0xff0b0e11));
                g.fillRoundedRectangle (hole, 10.0f);
                g.setColour (juce::Colour (0x507d8896));
                g.drawRoundedRectangle (hole.translated (0.0f, 0.7f), 10.0f, 0.8f);
                paintScrew (g, { ear.getCentreX(), y }, 9.5f, y < 100.0f ? 24.0f : -38.0f);
            }
        }

        g.setColour (juce::Colour (0x28ffffff));
        g.fillRect (0.0f, 0.0f, width, 1.2f);
        g.setColour (juce::Colour (0x50000000));
        g.fillRect (0.0f, height - 1.5f, width, 1.5f);

        paintNamePlate (g);
        paintMeterWindow (g, reductionMeter(), false);
        paintMeterWindow (g, outputMeter(), true);
        paintSections (g);

        // Seats go into the bare layer for all knobs, while the scales and legends of knobs with a
        // threshold scale are held back. The bare panel thus has no gain printing where the THRESH
        // scale must go.
        for (const auto& knob : design)
        {
            paintSeat (g, knob);

            if (! knob.hasThresholdScale())
            {
                for (const auto& print : scaleTicks (knob))
                    artInk::draw (g, print);

                paintLegend (g, knob);
            }
        }

        paintControlLegends (g);
    }

    // Layer 1: the EQ gain scales' ticks and legends, which the THRESH art replaces.
    auto gainScales = bare.createCopy();
    {
        // createCopy gave gainScales pixels of its own; a plain Image copy would share them, and
        // this drawing would reach bare as well.
        juce::Graphics g (gainScales);
        g.addTransform (unitsToPixels());

        for (const auto& knob : design)
            if (knob.hasThresholdScale())
            {
                for (const auto& print : scaleTicks (knob))
                    artInk::draw (g, print);

                paintLegend (g, knob);
            }
    }

    // The photograph: every printed value on top.
    background = gainScales.createCopy();
    lit = newPanelImage();
    juce::RectangleList<int> litAreas;
    std::vector<juce::Path> litPaths;
    {
        juce::Graphics g (background);
        g.addTransform (unitsToPixels());

        for (size_t k = 0; k < design.size(); ++k)
            for (size_t i = 0; i < design[k].values.size(); ++i)
            {
                // One path is drawn, recorded and kept for the lit image, so the lit value falls
                // exactly on the printed one.
                const auto print = value (design[k], design[k].values[i], design[k].labelRadius, design[k].labelAngle (i), valueInk);
                artInk::draw (g, print);
                record (brannoval::idOf (design[k].param), PrintedText::Kind::value, design[k].values[i].text, print.path);
                // The pixel area comes from the same rounded figures that go to the layout. Labels
                // are pushed in the order of values, which the layout writer relies on to pair
                // them with their texts.
                const auto rect = artInk::toHundredths (print.path.getBounds());
                knobPrinting[k].labels.push_back (rect);
                litAreas.addWithoutMerging (pixelsOf (rect.expanded (3.0f)));
                litPaths.push_back (print.path);
            }
    }

    // The lit values, each on a copy of the panel under it.
    copyInside (lit, gainScales, litAreas);
    {
        juce::Graphics g (lit);
        // The clip goes in before the transform because litAreas are in pixels; after it they
        // would be taken as layout units and land at twice the distance. The ground comes from
        // gainScales, which has no values on it, so no plain value shows around a lit one.
        g.reduceClipRegion (litAreas);
        g.addTransform (unitsToPixels());

        for (const auto& path : litPaths)
            drawLit (g, path);
    }

    // The THRESH scale, on patches that hide everything the gain scale printed.
    alternate = newPanelImage();
    litAlternate = newPanelImage();
    juce::RectangleList<int> patchAreas, litPatchAreas;
    std::vector<artInk::Print> thresholdPrints;
    std::vector<juce::Path> thresholdValuePaths;

    for (size_t k = 0; k < design.size(); ++k)
    {
        const auto& knob = design[k];

        if (! knob.hasThresholdScale())
            continue;

        auto& printing = knobPrinting[k];
        const auto& values = thresholdValues();
        const auto thresholdAngle = [&values] (size_t i)
        { return -sweepDegrees + 2.0f * sweepDegrees * static_cast<float> (i) / static_cast<float> (values.size() - 1); };

        std::vector<float> thresholdMajors, thresholdMinors, gainMajors, gainMinors;

        for (size_t i = 0; i < values.size(); ++i)
            thresholdMajors.push_back (thresholdAngle (i));

        // These are the middles between five values spread evenly at -135, -67.5, 0, 67.5 and 135
        // degrees; the first is (-135 - 67.5) / 2 = -101.25. They are literals, so another number
        // of values needs other angles here.
        for (const auto degrees : { -101.25f, -33.75f, 33.75f, 101.25f })
            thresholdMinors.push_back (degrees);

        // Works out the gain scale's angles again, as scaleTicks does, because the patches must
        // cover its ticks as well.
        for (size_t i = 0; i < knob.values.size(); ++i)
            gainMajors.push_back (knob.labelAngle (i));

        for (size_t i = 0; i + 1 < gainMajors.size(); ++i)
            gainMinors.push_back (0.5f * (gainMajors[i] + gainMajors[i + 1]));

        const auto addPatch = [&printing, &patchAreas] (juce::Rectangle<float> printed, float margin)
        {
            // Rounds before using the rectangle twice, so the patch in the layout and the pixels
            // cut out for it come from the same figures. Patches may overlap and are not merged.
            const auto patch = artInk::toHundredths (printed.expanded (margin));
            printing.thresholdPatches.push_back (patch);
            patchAreas.addWithoutMerging (pixelsOf (patch));
        };

        const auto thresholdMinorPrints = ticks (knob, thresholdMinors.size(), thresholdMinors, false);
        const auto thresholdMajorPrints = ticks (knob, thresholdMajors.size(), thresholdMajors, true);

        // The threshold's own marks need patches too: alternate is transparent outside them, so a
        // mark without one would not appear. The 1.5-unit margin leaves room for soft edges.
        for (const auto& print : thresholdMinorPrints)
            addPatch (print.path.getBounds(), 1.5f);

        for (const auto& print : thresholdMajorPrints)
            addPatch (print.path.getBounds(), 1.5f);

        for (size_t i = 0; i < values.size(); ++i)
        {
            // The path is set aside and does not join thresholdPrints, since it is drawn plain in
            // one image and lit in the other.
            const auto print = value (knob, { values[i], Mark::none }, thresholdLabelRadius, thresholdAngle (i), valueInk);
            const auto rect = artInk::toHundredths (print.path.getBounds());
            printing.thresholdLabels.push_back (rect);
            record (brannoval::idOf (knob.param), PrintedText::Kind::value, values[i], print.path, true);
            addPatch (rect, 2.5f);
            thresholdValuePaths.push_back (print.path);
            // The lit image holds just the values, so its areas are gathered apart from the
            // patches; the wider 3-unit margin leaves room for the glow.
            litPatchAreas.addWithoutMerging (pixelsOf (rect.expanded (3.0f)));
        }

        for (const auto& print : ticks (knob, gainMinors.size(), gainMinors, false))
            addPatch (print.path.getBounds(), 1.5f);

        for (const auto& print : ticks (knob, gainMajors.size(), gainMajors, true))
            addPatch (print.path.getBounds(), 1.5f);

        // Takes the rectangles the background pass measured, which is why that pass has to come
        // first.
        for (size_t i = 0; i < knob.values.size(); ++i)
            addPatch (knobPrinting[k].labels[i], 2.5f);

        // Both legends get a patch, since their widths can differ and the wider one sticks out on
        // either side. The gain legend is not recorded here because paintLegend did so when it
        // drew it.
        const auto gainLegend = legend (knob, knob.name, knob.unit);
        const auto thresholdLegend = legend (knob, "THRESH", knob.unit);
        recordLegend (thresholdLegend, knob, "THRESH", true);
        addPatch (artInk::bounds (gainLegend), 3.0f);
        addPatch (artInk::bounds (thresholdLegend), 3.0f);

        thresholdPrints.insert (thresholdPrints.end(), thresholdMinorPrints.begin(), thresholdMinorPrints.end());
        thresholdPrints.insert (thresholdPrints.end(), thresholdMajorPrints.begin(), thresholdMajorPrints.end());
        thresholdPrints.insert (thresholdPrints.end(), thresholdLegend.begin(), thresholdLegend.end());
    }

    // Goes back to bare and not to gainScales, so the panel under the threshold marks is free of
    // gain printing.
    auto thresholdBase = bare.createCopy();
    {
        juce::Graphics g (thresholdBase);
        g.addTransform (unitsToPixels());

        for (const auto& print : thresholdPrints)
            artInk::draw (g, print);
    }

    // Takes over the patches and leaves the rest of alternate transparent, so laid over the
    // background it changes the dynamic knobs' scales and nothing else. The values are added after
    // this copy, because thresholdBase must stay without them for the lit image.
    copyInside (alternate, thresholdBase, patchAreas);
    {
        juce::Graphics g (alternate);
        g.reduceClipRegion (patchAreas);
        g.addTransform (unitsToPixels());

        for (const auto& path : thresholdValuePaths)
            artInk::draw (g, { path, valueInk });
    }

    // Starts from thresholdBase again, so the lit values stand on panel and ticks alone, with no
    // plain value showing through their glow.
    copyInside (litAlternate, thresholdBase, litPatchAreas);
    {
        juce::Graphics g (litAlternate);
        g.reduceClipRegion (litPatchAreas);
        g.addTransform (unitsToPixels());

        for (const auto& path : thresholdValuePaths)
            drawLit (g, path);
    }
}
