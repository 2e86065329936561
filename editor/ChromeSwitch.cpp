/*
 * Turns presses and drags on a lever into toggle changes and lets the drawn lever catch up over
 * several timer ticks. The mouse handlers set the toggle state at once; buttonStateChanged then
 * starts the timer, and each tick moves leverPosition until it meets the end that belongs to the
 * state. Painting reads leverPosition, so the picture may lag behind the state. placeAround has to
 * come before the first paint or click, because it supplies both slotArea and the filmstrip.
 */
#include "editor/ChromeSwitch.h"

#include "editor/FaceplateResources.h"
#include "editor/FaceplateWidgets.h"
#include "engine/dsp/ApproximatelyEqual.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
constexpr int animationIntervalMs = 8;
// The lever travels from -1 to +1, so a full flip takes 8 ticks of 8 ms, about 64 ms.
constexpr float leverStepPerTick = 0.25f;
constexpr float drawingMarginUnits = 40.0f;
constexpr float hitMarginAlongUnits = 18.0f;
constexpr float hitMarginAcrossUnits = 12.0f;
constexpr int dragThresholdUnits = 4;

// The filmstrip frames are photographed at 3 pixels per 1.35 units.
constexpr float frameScale = 1.35f / 3.0f;
} // namespace

ChromeSwitch::ChromeSwitch() = default;

ChromeSwitch::~ChromeSwitch() = default;

void ChromeSwitch::placeAround (juce::Rectangle<float> slotInParent)
{
    const auto bounds = slotInParent.expanded (drawingMarginUnits).getSmallestIntegerContainer();
    setBounds (bounds);
    // The component sits on whole units while the slot keeps its fraction: a slot at x = 100.5
    // gives bounds at 60 and a local slot at 40.5. This has to be set before the filmstrip is
    // chosen, since isHorizontal reads it.
    slotArea = slotInParent.translated (static_cast<float> (-bounds.getX()), static_cast<float> (-bounds.getY()));

    filmstrip = isHorizontal() ? faceplateResources::image (BinaryData::toggle_horizontal_png, BinaryData::toggle_horizontal_pngSize)
                               : faceplateResources::image (BinaryData::toggle_vertical_png, BinaryData::toggle_vertical_pngSize);
}

void ChromeSwitch::settleLever()
{
    // A timer still running finds the lever at rest on its next tick and stops. No repaint is
    // asked for here.
    leverPosition = getToggleState() ? 1.0f : -1.0f;
}

int ChromeSwitch::currentFrameIndex() const noexcept
{
    const auto frameHeight = filmstrip.getHeight();

    if (frameHeight <= 0)
        return 0;

    // The frames are square and lie side by side, so width over height counts them. With 31
    // frames, lever position 0 shows frame 15.
    const auto numFrames = filmstrip.getWidth() / frameHeight;
    const auto lastFrame = numFrames >= 2 ? numFrames - 1 : 0;
    return juce::jlimit (0, lastFrame, juce::roundToInt (static_cast<float> (lastFrame) * (leverPosition + 1.0f) * 0.5f));
}

void ChromeSwitch::mouseDown (const juce::MouseEvent&)
{
    // The lever decides on release or while dragging, so the button's own press handling stays out.
    dragged = false;
}

void ChromeSwitch::mouseDrag (const juce::MouseEvent& e)
{
    const auto offset = e.position - e.mouseDownPosition;
    // The offset is measured from the press, not from the last event, so dragging back past the
    // starting point by 4 units flips the switch back within the same drag.
    const auto along = static_cast<int> (std::nearbyint (isHorizontal() ? offset.x : offset.y));

    if (std::abs (along) < dragThresholdUnits)
        return;

    dragged = true;
    const auto wanted = along > 0;

    if (wanted != getToggleState())
        setToggleState (wanted, juce::sendNotificationSync);
}

void ChromeSwitch::mouseUp (const juce::MouseEvent& e)
{
    // Inside the bounds the position is not negative, so truncating it finds its pixel.
    const auto releasePixel = e.position.toInt();
    const auto releasedOverSwitch = getLocalBounds().toFloat().contains (e.position) && hitTest (releasePixel.x, releasePixel.y);

    if (! dragged && releasedOverSwitch)
        setToggleState (! getToggleState(), juce::sendNotificationSync);

    dragged = false;
}

bool ChromeSwitch::hitTest (int x, int y)
{
    // Only the slot and the lever's reach take clicks; the rest of the bounds is room for the drawing.
    const auto grabArea = isHorizontal() ? slotArea.expanded (hitMarginAlongUnits, hitMarginAcrossUnits)
                                         : slotArea.expanded (hitMarginAcrossUnits, hitMarginAlongUnits);
    return grabArea.contains (static_cast<float> (x), static_cast<float> (y));
}

void ChromeSwitch::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    if (! filmstrip.isValid())
        return;

    const auto frameSize = filmstrip.getHeight();
    const auto frame = filmstrip.getClippedImage ({ currentFrameIndex() * frameSize, 0, frameSize, frameSize });
    const auto centre = slotArea.getCentre();
    const auto drawnSize = frameScale * static_cast<float> (frameSize);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (shouldDrawButtonAsDown ? 0.92f : 1.0f);
    g.drawImageTransformed (frame, juce::AffineTransform::scale (frameScale)
                                       .translated (centre.x - 0.5f * drawnSize, centre.y - 0.5f * drawnSize));
}

void ChromeSwitch::buttonStateChanged()
{
    // The lever animates only between a change of state and its arrival.
    if (! leverAtRest() && ! isTimerRunning())
        startTimer (animationIntervalMs);
}

void ChromeSwitch::timerCallback()
{
    advanceLever();

    if (leverAtRest())
        stopTimer();
}

bool ChromeSwitch::leverAtRest() const
{
    return brannoval::approximatelyEqual (leverPosition, leverTarget());
}

void ChromeSwitch::advanceLever()
{
    const auto target = leverTarget();

    if (leverAtRest())
        return;

    // The clamp makes the lever land exactly on its target, which is what lets timerCallback stop.
    leverPosition = leverPosition < target ? juce::jmin (leverPosition + leverStepPerTick, target)
                                           : juce::jmax (leverPosition - leverStepPerTick, target);
    repaint();
}
