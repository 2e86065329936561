/*
 * Paints knob caps, a light overlay and lever switch frames on transparent images, layer by layer
 * from back to front, so the order of the fills decides what stays visible. Cap shapes are given
 * in knob units around the origin, and a transform set before any drawing scales them; the overlay
 * and the lever frames are drawn in pixels. Flutes and teeth take their brightness from their
 * angle to one light direction, while gradients shade the larger surfaces. The lever strip paints
 * one frame per cell, with only the lever's travel changing between frames.
 */
#include "tools/art/CapArt.h"

#include "tools/art/ArtInk.h"
#include "tools/art/FaceplateDesign.h"

namespace
{
// Light comes from the upper left, as in the photograph.
const juce::Point<float> lightDirection { -0.6f, -0.8f };

// Degrees run clockwise from straight up. The result is the dot product of the outward direction
// and the unit light direction, so it lies in -1..1: 0.8 at 0 degrees, -0.6 at 90, -0.8 at 180,
// with its peak near 323.
float lightOn (float degrees)
{
    const auto radians = juce::degreesToRadians (degrees);
    return std::sin (radians) * lightDirection.x - std::cos (radians) * lightDirection.y;
}

// The last argument clears the image, so whatever a cap does not cover stays transparent.
juce::Image squareImage (int size)
{
    return juce::Image (juce::Image::ARGB, size, size, true);
}

// Drawing happens in the knob's own units (assetScale pixels each) around the image centre.
void centreUnits (juce::Graphics& g, int size)
{
    // The shift follows the scale and is therefore in pixels: 129 for an image of 258.
    g.addTransform (juce::AffineTransform::scale (faceplateDesign::assetScale)
                        .translated (0.5f * static_cast<float> (size), 0.5f * static_cast<float> (size)));
}

juce::Path ring (float outer, float inner)
{
    juce::Path path;
    path.addEllipse (-outer, -outer, 2.0f * outer, 2.0f * outer);
    path.addEllipse (-inner, -inner, 2.0f * inner, 2.0f * inner);
    // Even-odd filling turns the inner ellipse into a hole; with non-zero winding the two could
    // fill as one disc.
    path.setUsingNonZeroWinding (false);
    return path;
}

// Angles are clockwise from the top. The inner edge is passed as a proportion of the outer one, so
// `outer` must not be zero.
juce::Path wedge (float inner, float outer, float fromDegrees, float toDegrees)
{
    juce::Path path;
    path.addPieSegment (-outer, -outer, 2.0f * outer, 2.0f * outer,
                        juce::degreesToRadians (fromDegrees), juce::degreesToRadians (toDegrees), inner / outer);
    return path;
}
} // namespace

namespace capArt
{
juce::Image pointerCap (juce::Colour body)
{
    constexpr int size = 258;
    constexpr int flutes = 36;
    const auto skirt = faceplateDesign::pointerCapSkirtRadius;
    const auto top = faceplateDesign::pointerCapTopRadius;

    auto image = squareImage (size);
    juce::Graphics g (image);
    centreUnits (g, size);

    // The pointer tab reaches out over the scale.
    juce::Path tab;
    // The foot starts 2 units inside the skirt, so no gap opens between them. The curved tip bends
    // towards its control point at 8 units but reaches only 7.25 beyond the skirt.
    tab.startNewSubPath (-5.5f, -skirt + 2.0f);
    tab.lineTo (-2.6f, -skirt - 6.5f);
    tab.quadraticTo (0.0f, -skirt - 8.0f, 2.6f, -skirt - 6.5f);
    tab.lineTo (5.5f, -skirt + 2.0f);
    tab.closeSubPath();

    // The fluted skirt: each flute lit by how it faces the light.
    juce::Path outline;
    outline.addEllipse (-skirt, -skirt, 2.0f * skirt, 2.0f * skirt);
    g.setColour (body.darker (0.55f));
    g.fillPath (outline);
    g.fillPath (tab);

    // Each flute spans 10 degrees. The first is lit for its middle at 5 degrees, where the light
    // is about 0.74 and the brightness factor 0.62 + 0.34 * 0.74 = 0.87. The factor stays between
    // 0.28 and 0.96, so no flute is brighter than the body.
    for (int i = 0; i < flutes; ++i)
    {
        const auto from = 360.0f * static_cast<float> (i) / flutes;
        const auto to = 360.0f * static_cast<float> (i + 1) / flutes;
        const auto middle = 0.5f * (from + to);
        const auto light = lightOn (middle);

        g.setColour (body.withMultipliedBrightness (0.62f + 0.34f * light));
        g.fillPath (wedge (top - 1.0f, skirt - 0.6f, from + 0.9f, to - 0.9f));
        // On the side away from the light the sum can fall to -0.11, so it is limited to a valid
        // alpha.
        g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, 0.05f + 0.16f * light)));
        g.fillPath (wedge (top, skirt - 1.0f, from + 0.9f, from + 2.6f));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // Fills the 1.8 degree groove left between this flute and the next. The last one runs on
        // to 360.9 degrees and so closes the circle.
        g.fillPath (wedge (top - 1.0f, skirt - 0.4f, to - 0.9f, to + 0.9f));
    }

    // The tab is painted a second time because the flutes have covered part of its foot.
    g.setGradientFill (juce::ColourGradient (body.brighter (0.25f), 0.0f, -skirt - 8.0f, body.darker (0.3f), 0.0f, -skirt + 2.0f, false));
    g.fillPath (tab);

    // The top: a shallow dome with fine turning rings.
    const auto face = juce::Rectangle<float> (-top, -top, 2.0f * top, 2.0f * top);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (face.expanded (0.6f), 1.4f);
    g.setGradientFill (juce::ColourGradient (body.brighter (0.18f), -0.35f * top, -0.45f * top, body.darker (0.35f), 0.5f * top, 0.8f * top, true));
    g.fillEllipse (face);

    // A step of 1.6 with a stroke of 0.6 leaves about one unit of plain face between rings.
    for (float r = 4.0f; r < top; r += 1.6f)
    {
        g.setColour ((static_cast<int> (r * 10.0f) % 2 == 0 ? juce::Colours::white : juce::Colours::black).withAlpha (0.035f));
        g.drawEllipse (-r, -r, 2.0f * r, 2.0f * r, 0.6f);
    }

    // The pointer: a cream line from near the middle out to the tip of the tab.
    g.setColour (juce::Colour (0xfff6efdc));
    // The round end adds 1.2, so the line stops 6.7 beyond the skirt, just inside the tab's tip at
    // 7.25.
    g.fillPath (artInk::line ({ 0.0f, -12.0f }, { 0.0f, -skirt - 5.5f }, 2.4f, true));
    return image;
}

juce::Image knurledCap (juce::Colour body)
{
    constexpr int size = 174;
    constexpr int teeth = 72;
    const auto radius = faceplateDesign::knurledCapRadius;
    // Leaves a rim 7 units wide for the teeth.
    const auto face = radius - 7.0f;

    auto image = squareImage (size);
    juce::Graphics g (image);
    centreUnits (g, size);

    g.setColour (body.darker (0.6f));
    g.fillEllipse (-radius, -radius, 2.0f * radius, 2.0f * radius);

    // Each tooth has 5 degrees and gives up 1 on either side, so 3 degrees are painted and the
    // dark base shows through the 2 degree gaps.
    for (int i = 0; i < teeth; ++i)
    {
        const auto from = 360.0f * static_cast<float> (i) / teeth;
        const auto to = 360.0f * static_cast<float> (i + 1) / teeth;
        const auto light = lightOn (0.5f * (from + to));
        g.setColour (body.withMultipliedBrightness (0.7f + 0.45f * light));
        g.fillPath (wedge (face, radius - 0.5f, from + 1.0f, to - 1.0f));
    }

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The face painted next covers the inner 0.6 of this ring, which leaves 0.8 of shadow around
    // it and no gap at the seam.
    g.fillPath (ring (face + 0.8f, face - 0.6f));
    g.setGradientFill (juce::ColourGradient (body.brighter (0.3f), -0.4f * face, -0.5f * face, body.darker (0.3f), 0.5f * face, 0.7f * face, true));
    g.fillEllipse (-face, -face, 2.0f * face, 2.0f * face);

    g.setColour (juce::Colours::white);
    // Flat ends add no length, so the line stops half a unit inside the rim.
    g.fillPath (artInk::line ({ 0.0f, -10.0f }, { 0.0f, -radius + 0.5f }, 2.6f, false));
    return image;
}

juce::Image capLight()
{
    constexpr int size = 150;
    const auto c = 0.5f * static_cast<float> (size);

    auto image = squareImage (size);
    juce::Graphics g (image);

    juce::Path disc;
    disc.addEllipse (1.0f, 1.0f, static_cast<float> (size) - 2.0f, static_cast<float> (size) - 2.0f);
    // Both gradients below fill everything; the clip keeps the corners transparent.
    g.reduceClipRegion (disc);

    // The centre is at (75, 65) and the radius is 91, so the shade stays clear for 0.62 * 91 = 56
    // pixels. As the centre lies 10 pixels above the middle, the lower edge gets darker than the
    // upper one.
    juce::ColourGradient shade (juce::Colours::black.withAlpha (0.0f), c, c - 10.0f, juce::Colours::black.withAlpha (0.3f), c, c + c + 6.0f, true);
    shade.addColour (0.62, juce::Colours::black.withAlpha (0.0f));
    g.setGradientFill (shade);
    g.fillAll();

    // Centred at (67, 24) with a radius of 56 pixels: the highlight falls quickly to 0.12 within
    // the first 20 and then fades out slowly.
    juce::ColourGradient highlight (juce::Colours::white.withAlpha (0.32f), c - 8.0f, 0.32f * c,
                                    juce::Colours::white.withAlpha (0.0f), c - 8.0f + 0.75f * c, 0.32f * c, true);
    highlight.addColour (0.35, juce::Colours::white.withAlpha (0.12f));
    g.setGradientFill (highlight);
    g.fillAll();
    return image;
}
} // namespace capArt

namespace leverArt
{
namespace
{
    // Frames are drawn in pixels around the frame centre, with the lever moving along +y; a horizontal
    // strip turns only the lever's direction, not the light.
    void paintFrame (juce::Graphics& g, float travel, bool horizontal)
    {
        // Everything that moves with the lever is built from these two perpendicular directions.
        // Bezel and shadow offsets use plain x and y, so they stay the same in both strips.
        const auto along = horizontal ? juce::Point<float> (1.0f, 0.0f) : juce::Point<float> (0.0f, 1.0f);
        const auto across = juce::Point<float> (-along.y, along.x);

        // Ringed bezel: a dark nut with turned chrome rings.
        const auto bezelShadow = juce::Rectangle<float> (96.0f, 96.0f).withCentre ({ 3.0f, 6.0f });
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.5f), 3.0f, 6.0f, juce::Colours::black.withAlpha (0.0f), 52.0f, 6.0f, true));
        g.fillEllipse (bezelShadow);

        // Listed from the largest to the smallest: each disc covers the middle of the one before
        // and leaves a band of it, 5 pixels wide between 44 and 39.
        const struct
        {
            float radius;
            juce::uint32 light;
            juce::uint32 dark;
        } rings[] {
            { 44.0f, 0xff8e969f, 0xff2a2f35 },
            { 39.0f, 0xfff2f4f6, 0xff59616a },
            { 33.0f, 0xff7b838c, 0xff22262b },
            { 29.0f, 0xffe6e9ec, 0xff4f5760 },
            { 22.0f, 0xff15181b, 0xff050607 },
        };

        for (const auto& r : rings)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (r.light), -0.6f * r.radius, -0.8f * r.radius,
                                                     juce::Colour (r.dark), 0.6f * r.radius, 0.8f * r.radius, false));
            g.fillEllipse (-r.radius, -r.radius, 2.0f * r.radius, 2.0f * r.radius);
        }

        // The bat lever, tilted by `travel` (-1..1): its tip projects along the slot.
        const auto tilt = travel * juce::degreesToRadians (42.0f);
        // Scaled so that full travel reaches exactly 60 pixels. Equal steps of angle move the tip
        // less towards the ends: half travel, 21 degrees, already gives about 32.
        const auto reach = 60.0f * std::sin (tilt) / std::sin (juce::degreesToRadians (42.0f));
        const auto tip = along * reach;
        const auto nearness = std::cos (tilt);
        // The ball grows slightly as the lever tilts, from 10 pixels upright to about 10.6 at full
        // travel.
        const auto tipRadius = 10.0f + 2.5f * (1.0f - nearness);
        const auto baseHalf = 8.5f;

        // At travel 0 the tip lies on the base and this outline has no area, so only the pivot and
        // the ball remain to be seen.
        juce::Path shaft;
        shaft.startNewSubPath (across * baseHalf);
        shaft.lineTo (tip + across * (tipRadius * 0.72f));
        shaft.lineTo (tip - across * (tipRadius * 0.72f));
        shaft.lineTo (across * -baseHalf);
        shaft.closeSubPath();

        // The shadow moves away as the lever tilts: (2, 3.6) when upright, (5, 9) at either end.
        const auto shadowOffset = juce::Point<float> (5.0f, 9.0f) * (0.4f + 0.6f * std::abs (travel));
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        g.fillPath (shaft, juce::AffineTransform::translation (shadowOffset.x, shadowOffset.y));
        g.fillEllipse (juce::Rectangle<float> (2.0f * tipRadius + 4.0f, 2.0f * tipRadius + 4.0f).withCentre (tip + shadowOffset));

        // Chrome: bright and dark bands across the shaft.
        juce::ColourGradient chrome (juce::Colour (0xff3b4148), across.x * -baseHalf, across.y * -baseHalf,
                                     juce::Colour (0xff4a5058), across.x * baseHalf, across.y * baseHalf, false);
        chrome.addColour (0.25, juce::Colour (0xfff8fafc));
        chrome.addColour (0.45, juce::Colour (0xff9aa2ab));
        chrome.addColour (0.7, juce::Colour (0xffe0e4e8));
        g.setGradientFill (chrome);
        g.fillPath (shaft);

        g.setColour (juce::Colour (0xff0e1012));
        // The pivot goes over the foot of the shaft and hides its straight edge. Its dark rim has
        // a radius of 10, which the ball just covers when the lever is upright.
        g.fillEllipse (-baseHalf - 1.5f, -baseHalf - 1.5f, 2.0f * baseHalf + 3.0f, 2.0f * baseHalf + 3.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffdfe3e7), -4.0f, -5.0f, juce::Colour (0xff3d444b), 5.0f, 6.0f, false));
        g.fillEllipse (-baseHalf, -baseHalf, 2.0f * baseHalf, 2.0f * baseHalf);

        const auto ball = juce::Rectangle<float> (2.0f * tipRadius, 2.0f * tipRadius).withCentre (tip);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffffff), tip.x - 0.35f * tipRadius, tip.y - 0.45f * tipRadius,
                                                 juce::Colour (0xff30363c), tip.x + 0.9f * tipRadius, tip.y + 0.9f * tipRadius, true));
        g.fillEllipse (ball);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawEllipse (ball, 0.8f);

        // The glint of the room light on the ball.
        g.setColour (juce::Colours::white);
        g.fillEllipse (juce::Rectangle<float> (0.5f * tipRadius, 0.4f * tipRadius).withCentre (tip - juce::Point<float> (0.3f, 0.42f) * tipRadius));
    }
} // namespace

juce::Image filmstrip (bool horizontal)
{
    juce::Image image (juce::Image::ARGB, frameSize * frameCount, frameSize, true);
    juce::Graphics g (image);

    for (int frame = 0; frame < frameCount; ++frame)
    {
        // Restores clip and transform after each frame. Otherwise the shifts would add up and the
        // second clip would leave nothing to paint on.
        juce::Graphics::ScopedSaveState state (g);
        // The clip is set before the shift, while coordinates still count from the start of the
        // strip.
        g.reduceClipRegion (frame * frameSize, 0, frameSize, frameSize);
        g.addTransform (juce::AffineTransform::translation (static_cast<float> (frame * frameSize) + 0.5f * frameSize, 0.5f * frameSize));
        // Travel runs evenly from -1 to 1: frame 0 gives -1, frame 12 gives 0 and frame 24 gives
        // 1.
        paintFrame (g, -1.0f + 2.0f * static_cast<float> (frame) / static_cast<float> (frameCount - 1), horizontal);
    }

    return image;
}
} // namespace leverArt
