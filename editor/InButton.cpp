/*
 * Draws a lit push button as a stack of painted layers and keeps clicks to its face. placeAround
 * sets the component's bounds and lampFace together, and hitTest and the painting read lampFace,
 * so placement has to come before either is of use. paintButton derives one scale, unit, from the
 * width of the face and passes it to the painting helpers, working from back to front. Light
 * reaches the picture only through litLevel, which is zero while the toggle is off.
 */
#include "editor/InButton.h"

#include "editor/FaceplateWidgets.h"

namespace
{
// Must hold the whole glow, since painting is clipped to the bounds: at unit 1 the halo reaches 5
// beyond the face and its blur another 16.
constexpr float glowMarginUnits = 26.0f;
constexpr float hitMarginUnits = 3.0f;
constexpr float faceplateButtonUnits = 40.0f;

void strokeRoundedOutlines (juce::Graphics& g, juce::Rectangle<float> body, float unit, juce::Colour colour,
                            std::initializer_list<juce::uint8> alphas, float shiftDown)
{
    // Each outline lies one unit further in than the last, with a tighter corner: at unit 1 the
    // radii run 3, 2, 1, then stay at 0.5.
    auto step = 0.0f;

    for (const auto alpha : alphas)
    {
        const auto outline = body.reduced (step * unit + 0.5f).translated (0.0f, shiftDown);
        g.setColour (colour.withAlpha (alpha));
        g.drawRoundedRectangle (outline, juce::jmax (3.0f * unit - step * unit, 0.5f), unit);
        step += 1.0f;
    }
}
} // namespace

InButton::InButton() = default;

InButton::~InButton() = default;

void InButton::placeAround (juce::Rectangle<float> faceInParent)
{
    const auto bounds = faceInParent.expanded (glowMarginUnits).getSmallestIntegerContainer();
    setBounds (bounds);
    // The bounds were rounded outward to whole pixels, so the face keeps its fraction here: a face
    // at x 100.4 gives bounds at 74 and a lampFace at 26.4.
    lampFace = faceInParent.translated (static_cast<float> (-bounds.getX()), static_cast<float> (-bounds.getY()));
}

bool InButton::hitTest (int x, int y)
{
    // Only the face itself and a thin rim take clicks; the rest of the bounds is room for the glow.
    const auto left = lampFace.getX() - hitMarginUnits;
    const auto top = lampFace.getY() - hitMarginUnits;
    const auto width = juce::jmax (lampFace.getWidth() + 2.0f * hitMarginUnits, 0.0f);
    const auto height = juce::jmax (lampFace.getHeight() + 2.0f * hitMarginUnits, 0.0f);
    const auto px = static_cast<float> (x), py = static_cast<float> (y);

    // The right and bottom edges are exclusive: a face 40 wide at x 26 takes clicks from 23 to 68.
    return px >= left && px < left + width && py >= top && py < top + height;
}

void InButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const auto litLevel = getToggleState() ? light : 0.0f;
    // A face 40 wide or more gives 1, one 30 wide gives 0.75, and 0.3 is the floor.
    const auto unit = juce::jlimit (0.3f, 1.0f, lampFace.getWidth() / faceplateButtonUnits);
    const auto body = lampFace.reduced (2.0f * unit);

    if (litLevel > 0.0f)
        paintGlow (g, litLevel, unit);

    g.setColour (faceplatePalette::buttonBorder);
    // Fills the whole face; the body drawn over it leaves two units of this showing as the border.
    g.fillRoundedRectangle (lampFace, 5.0f * unit);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff37486a), body.getY(), juce::Colour (0xff1c293f), body.getBottom()));
    g.fillRoundedRectangle (body, 3.0f * unit);

    paintBodyShading (g, body, unit);

    if (litLevel > 0.0f)
        paintLitFace (g, body, litLevel, unit);

    if (shouldDrawButtonAsDown)
    {
        // Comes last so that it darkens the lit face as well as the unlit one.
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x2e)));
        g.fillRoundedRectangle (body, 3.0f * unit);
    }
}

void InButton::paintGlow (juce::Graphics& g, float litLevel, float unit) const
{
    const auto cornerRadius = 5.0f * unit;
    juce::Path halo;
    halo.addRoundedRectangle (lampFace.expanded (cornerRadius), 2.0f * cornerRadius);

    // The 0.3 floor of unit keeps the rounded blur radius at 5 or more, as a drop shadow needs a
    // radius above zero.
    const juce::DropShadow glow (juce::Colour (0xff50a5ff).withAlpha (faceplateMaths::alphaByte (0.65f * litLevel)), juce::roundToInt (16.0f * unit), {});
    glow.drawForPath (g, halo);
}

void InButton::paintBodyShading (juce::Graphics& g, juce::Rectangle<float> body, float unit) const
{
    // The body sits in a recess: a shadow under its top edge and soft rings inside its rim.
    juce::Graphics::ScopedSaveState savedState (g);
    juce::Path bodyShape;
    bodyShape.addRoundedRectangle (body, 3.0f * unit);
    // The saved state takes this clip away on return, so the layers painted afterwards are not cut
    // by it.
    g.reduceClipRegion (bodyShape);

    const auto shadowHeight = 7.0f * unit;
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x99)), body.getY(),
                                                       juce::Colours::transparentBlack, body.getY() + shadowHeight));
    g.fillRect (body.withHeight (shadowHeight));

    // Shifted down by one unit, the rings darken the top more than the bottom, where the clip cuts
    // them.
    strokeRoundedOutlines (g, body, unit, juce::Colours::black, { 0x29, 0x1f, 0x15, 0x0a }, unit);
}

void InButton::paintLitFace (juce::Graphics& g, juce::Rectangle<float> body, float litLevel, float unit) const
{
    // Fill and outlines are painted at full strength and faded as one, so at half light the dark
    // body shows evenly through both.
    g.beginTransparencyLayer (litLevel);

    const juce::Point<float> hotSpot { body.getX() + 0.5f * body.getWidth(), body.getY() + 0.4f * body.getHeight() };
    // The radius runs from the hot spot to the bottom right corner, so the darkest blue is reached
    // only there.
    juce::ColourGradient lamp (juce::Colour (0xffdcf2ff), hotSpot, juce::Colour (0xff1b5fd0), body.getBottomRight(), true);
    lamp.addColour (0.5, juce::Colour (0xff4aa3ff));
    g.setGradientFill (lamp);
    g.fillRoundedRectangle (body, 3.0f * unit);

    strokeRoundedOutlines (g, body, unit, juce::Colours::white, { 0x39, 0x28, 0x19, 0x0e, 0x06, 0x02 }, 0.0f);

    g.endTransparencyLayer();
}
