// How a faceplate knob draws itself over the photograph: the alternate scale's patches, the lit
// printed value, the focus ring, the shadows, the turned cap, its highlights and the fixed light.

#include "editor/FaceplateKnob.h"
#include "editor/FaceplateWidgets.h"

namespace
{
const juce::Colour focusRingColour { 0xffffc65a };
constexpr float litLabelMargin = 2.0f;
constexpr float capArtSize = 37.0f;
// Together these two turn a position of 0..1 into -135..135 degrees, with 0 straight up.
constexpr float sweepDegrees = 270.0f;
constexpr float sweepStartDegrees = -135.0f;
constexpr int highlightSegments = 18;
// The arc runs from -115 to 25 degrees, so its middle is -45, the angle at which paintSpecularArc
// is brightest.
constexpr float highlightStartDegrees = -115.0f;
constexpr float highlightSpanDegrees = 140.0f;

/** A soft round shadow: solid to `solidRadius`, then falling through `edgeAlpha` to nothing. */
void paintShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float solidRadius, juce::uint8 coreAlpha, juce::uint8 edgeAlpha)
{
    // The solid radius has to be smaller than the full one for both stops to fall inside the
    // gradient: 0.8 over 1.6 gives 0.5, and the edge stop then lies at 0.5 + 0.45 * 0.5 = 0.725.
    const auto solidEnd = solidRadius / radius;
    juce::ColourGradient gradient (juce::Colours::black.withAlpha (coreAlpha), centre,
                                   juce::Colours::black.withAlpha (static_cast<juce::uint8> (0)), centre.translated (radius, 0.0f), true);
    gradient.addColour (solidEnd, juce::Colours::black.withAlpha (coreAlpha));
    gradient.addColour (solidEnd + 0.45f * (1.0f - solidEnd), juce::Colours::black.withAlpha (edgeAlpha));
    g.setGradientFill (gradient);
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
}

} // namespace

void FaceplateKnob::paint (juce::Graphics& g)
{
    // The look goes along with the painter, so whatever new changeable state paintKnob comes to
    // read has to be added to paintedLook too.
    paintedKnob.draw (g, *this, paintedLook(), [this] (juce::Graphics& knobGraphics)
                      { paintKnob (knobGraphics); });
}

PixelCache::Look FaceplateKnob::paintedLook() const
{
    // Everything the painting reads that can change while the knob lives.
    const auto alternateValue = alternateActive && alternateParameter != nullptr ? alternateParameter->getValue() : -1.0f;
    // The same test decides the ring in paintKnob; the two have to change together.
    const auto focusShown = focusRingShown && hasKeyboardFocus (false);
    // An alternate value of -1 lies outside the 0..1 of a real position, so "none" cannot be taken
    // for a knob at its lowest setting.
    return { static_cast<float> (shownMode), scalePosition(), alternateValue, focusShown ? 1.0f : 0.0f };
}

void FaceplateKnob::paintKnob (juce::Graphics& g) const
{
    const auto k = layoutKnob.scale;

    if (const auto* alternate = shownAlternate())
    {
        // The images start at mode 1, so this relies on there being an alternate only for a
        // shownMode of 1 or more; 0 would wrap round to a huge index.
        const auto& art = alternateImages[static_cast<size_t> (shownMode - 1)];

        if (art.isValid())
            for (const auto& patch : alternate->patches)
                paintArtRegion (g, art, patch);
    }

    // An alternate the layout does not have leaves the knob's own scale shown, and lit.
    if (shownAlternate() == nullptr && litImage.isValid() && ! layoutKnob.labels.isEmpty())
    {
        // Finds the printed label whose angle is nearest to the position. With labels at 0, 0.5
        // and 1 and a position of 0.6, the distances are 0.6, 0.1 and 0.4, so the second one
        // lights.
        const auto position = scalePosition();
        int lit = 0;
        auto nearest = std::abs (angleFraction (layoutKnob.labels[0].getCentre()) - position);

        for (int i = 1; i < layoutKnob.labels.size(); ++i)
        {
            const auto distance = std::abs (angleFraction (layoutKnob.labels[i].getCentre()) - position);

            // Strictly less, so of two labels equally near the earlier one stays lit.
            if (distance < nearest)
            {
                lit = i;
                nearest = distance;
            }
        }

        paintArtRegion (g, litImage, layoutKnob.labels[lit].expanded (litLabelMargin));
    }

    // The cap may point at the alternate parameter's value, while the lit label above always
    // follows the knob's own scale position.
    const auto position = pointsAtAlternateValue() ? alternateParameter->getValue() : scalePosition();

    if (focusRingShown && hasKeyboardFocus (false))
    {
        // Puts the ring just outside the hit circle: a hit radius of 40 gives a diameter of 84.4
        // and a stroke of 2.4. Below a radius of 25 the stroke stays at 1.5.
        const auto diameter = 2.11f * layoutKnob.hitRadius;
        g.setColour (focusRingColour);
        g.drawEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (localCentre),
                       juce::jmax (0.06f * layoutKnob.hitRadius, 1.5f));
    }

    if (capImage.isValid())
    {
        // Serves as a radius, not a width: the shadows and the rim highlight below are measured
        // from the centre with it.
        const auto capSize = capArtSize * k;
        // The wide, faint shadow goes down first, well below the centre; the tighter, darker one
        // follows close under the cap. Both must precede the cap, which covers their middles.
        paintShadow (g, localCentre.translated (3.5f * k, 10.0f * k), 1.6f * capSize, 0.8f * capSize, 0x80, 0x2d);
        paintShadow (g, localCentre.translated (0.5f * k, 2.0f * k), 1.14f * capSize, 0.95f * capSize, 0xb2, 0x3e);
        paintCap (g, position);
        // The highlights take no position, so they stay where they are while the cap turns beneath
        // them.
        paintSpecularArc (g, 44.0f * k - 0.6f, 1.0f, 0.14f);
        paintSpecularArc (g, capSize - 0.9f * k, 1.3f * k, 0.24f);
    }

    // Drawn last and never rotated, so the light stays fixed over the turning cap.
    if (lightImage.isValid())
        g.drawImageTransformed (lightImage,
                                juce::AffineTransform::translation (-0.5f * static_cast<float> (lightImage.getWidth()),
                                                                    -0.5f * static_cast<float> (lightImage.getHeight()))
                                    .scaled (k / assetScale)
                                    .translated (localCentre));
}

void FaceplateKnob::paintArtRegion (juce::Graphics& g, const juce::Image& art, juce::Rectangle<float> layoutArea) const
{
    const auto s = assetScale;
    // Rounds outward to whole art pixels and clamps to the image. At an asset scale of 2, a span
    // of 10.3 to 20.2 becomes pixels 20 to 41, drawn from 20 / 2 = 10 less the origin.
    const auto x0 = juce::jmax (0, static_cast<int> (std::floor (layoutArea.getX() * s)));
    const auto y0 = juce::jmax (0, static_cast<int> (std::floor (layoutArea.getY() * s)));
    const auto x1 = juce::jmin (art.getWidth(), static_cast<int> (std::ceil (layoutArea.getRight() * s)));
    const auto y1 = juce::jmin (art.getHeight(), static_cast<int> (std::ceil (layoutArea.getBottom() * s)));

    // An area wholly outside the art leaves nothing to cut.
    if (x1 <= x0 || y1 <= y0)
        return;

    // The region of the full-size art lands exactly over the place of the faceplate it was cut from.
    g.drawImageTransformed (art.getClippedImage ({ x0, y0, x1 - x0, y1 - y0 }),
                            juce::AffineTransform::scale (1.0f / s)
                                .translated (static_cast<float> (x0) / s - origin.x, static_cast<float> (y0) / s - origin.y));
}

void FaceplateKnob::paintCap (juce::Graphics& g, float position) const
{
    // A position of 0.75 gives 67.5 degrees; at 0.5 the cap image is drawn unturned.
    const auto degrees = position * sweepDegrees + sweepStartDegrees;
    // The image's centre has to move to the origin before the scaling and turning, or the cap
    // would swing around its corner instead of spinning in place.
    g.drawImageTransformed (capImage,
                            juce::AffineTransform::translation (-0.5f * static_cast<float> (capImage.getWidth()),
                                                                -0.5f * static_cast<float> (capImage.getHeight()))
                                .scaled (layoutKnob.scale / assetScale)
                                .rotated (juce::degreesToRadians (degrees))
                                .translated (localCentre));
}

void FaceplateKnob::paintSpecularArc (juce::Graphics& g, float radius, float thickness, float intensity) const
{
    const auto segmentDegrees = highlightSpanDegrees / static_cast<float> (highlightSegments);

    for (int i = 0; i < highlightSegments; ++i)
    {
        // Both ends are computed from the index rather than added up, so each segment begins
        // exactly where the last one ended.
        const auto from = highlightStartDegrees + highlightSpanDegrees * static_cast<float> (i) / static_cast<float> (highlightSegments);
        const auto to = highlightStartDegrees + highlightSpanDegrees * static_cast<float> (i + 1) / static_cast<float> (highlightSegments);
        const auto middle = from + 0.5f * segmentDegrees;

        // Brightest toward the upper left, where the room light falls on the cap's rim.
        const auto falloff = std::cos (juce::degreesToRadians ((middle + 45.0f) * 90.0f / 70.0f));
        // Squaring softens the ends: falloff is 1 at -45 degrees and reaches 0 at 70 degrees to
        // either side. The first segment, centred near -111, gets less than 1% of the intensity.
        const auto alpha = faceplateMaths::alphaByte (intensity * falloff * falloff);

        juce::Path segment;
        // These angles run clockwise from the top, as the cap's do, so -45 is the upper left.
        segment.addCentredArc (localCentre.x, localCentre.y, radius, radius, 0.0f,
                               juce::degreesToRadians (from), juce::degreesToRadians (to), true);
        g.setColour (juce::Colours::white.withAlpha (alpha));
        // Butt ends stop at the segment's edge; longer ones would overlap the translucent
        // neighbours and show as bright seams.
        g.strokePath (segment, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
}
