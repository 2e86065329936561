/*
 * Turns mouse, wheel and key input on a knob into changes of one of two parameters: the main one,
 * mostly driven through the slider, and an optional alternate one, written directly. Presses,
 * drags, double-clicks and wheel turns ask targetsAlternate which one is meant. mouseDown settles
 * what a press is and leaves alternateDragging, pressHandled or the slider's own drag for
 * mouseDrag and mouseUp to go by. Mouse positions arrive in component coordinates; adding origin,
 * set by placeOnFaceplate, turns them into the layout units in which labels and centres are kept.
 */
#include "editor/FaceplateKnob.h"

#include <cmath>
#include <optional>

namespace
{
// Units of pointer travel for the whole range, so a smaller number turns faster. The fine values
// are 5 times the normal ones, and the alternate values 1.6 times the main ones.
constexpr double dragUnitsForSweep = 220.0;
constexpr double fineDragUnitsForSweep = 1100.0;
constexpr double alternateDragUnitsForSweep = 352.0;
constexpr double fineAlternateDragUnitsForSweep = 1760.0;
// The X11 peer reports one wheel notch as 50/256 of a unit; a notch turns a knob 3 % of its sweep.
constexpr double wheelNotch = 50.0 / 256.0;
// This comes to 0.1536 of the sweep per wheel unit, so a notch of about 0.195 units gives 0.03.
constexpr double wheelSweepPerUnit = 0.03 / wheelNotch;
// THRESH moves 1.6 times slower than the knob's own parameter, as it does under a drag.
constexpr double alternateWheelSweepPerUnit = wheelSweepPerUnit / 1.6;
// Shift refines the wheel as much as it refines a drag or an arrow key.
constexpr double fineWheelFactor = 0.2;
// A gap up to this size between the running wheel position and the parameter counts as the same
// place; a larger one means that something else moved the parameter.
constexpr double wheelResyncDistance = 0.02;
constexpr double alternateTopSnap = 0.97;
constexpr float printedValueReach = 8.0f;
constexpr float gripRadiusFactor = 1.45f;
// A value popup shown by a resting pointer goes this long after the pointer last moved.
constexpr int hoverPopupMs = 1500;
constexpr double keyStep = 0.02;
constexpr double fineKeyStep = 0.004;

juce::Rectangle<float> grownClamped (juce::Rectangle<float> r, float amount)
{
    return { r.getX() - amount, r.getY() - amount,
             juce::jmax (0.0f, r.getWidth() + 2.0f * amount), juce::jmax (0.0f, r.getHeight() + 2.0f * amount) };
}

/** Union of rectangles in which a rectangle without area adds nothing. */
struct AreaUnion
{
    std::optional<juce::Rectangle<float>> area;

    void add (juce::Rectangle<float> r)
    {
        if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
            return;

        area = area.has_value() ? area->getUnion (r) : r;
    }
};

// Zero inside the rectangle, otherwise the distance to its nearest edge or corner: from (13, 14)
// to a rectangle spanning 0 to 10 both ways it is 5.
float distanceToRectangle (juce::Point<float> p, juce::Rectangle<float> r)
{
    return std::hypot (juce::jlimit (r.getX(), r.getRight(), p.x) - p.x,
                       juce::jlimit (r.getY(), r.getBottom(), p.y) - p.y);
}
} // namespace

FaceplateKnob::FaceplateKnob (const FaceplateLayout::Knob& knob,
                              juce::RangedAudioParameter& mainParameterToDrive,
                              juce::Image cap,
                              juce::Image light,
                              juce::Image lit,
                              float artPixelsPerUnit) :
    juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
    layoutKnob (knob),
    mainParameter (mainParameterToDrive),
    capImage (std::move (cap)),
    lightImage (std::move (light)),
    litImage (std::move (lit)),
    assetScale (artPixelsPerUnit)
{
    setName (layoutKnob.param);
    setTitle (mainParameter.getName (64));
    setMouseDragSensitivity (static_cast<int> (dragUnitsForSweep));
    setScrollWheelEnabled (true);
    setWantsKeyboardFocus (true);
    placeOnFaceplate();
}

FaceplateKnob::~FaceplateKnob()
{
    // A window closed in the middle of a drag still ends the host's gesture. The slider attachment
    // that began a plain drag's gesture is gone by now, so the knob ends it for it.
    if (alternateDragging && alternateParameter != nullptr)
        alternateParameter->endChangeGesture();

    if (sliderDragOpen)
        mainParameter.endChangeGesture();
}

void FaceplateKnob::startedDragging()
{
    // Stays set until stoppedDragging. The destructor uses it to close a gesture left open, and
    // valuePopupText to tell which value is being turned.
    sliderDragOpen = true;
}

void FaceplateKnob::stoppedDragging()
{
    sliderDragOpen = false;
}

void FaceplateKnob::valueChanged()
{
    refreshValuePopup();
}

bool FaceplateKnob::isDragging() const
{
    return alternateDragging || sliderDragOpen;
}

bool FaceplateKnob::pointsAtAlternateValue() const
{
    // Mode 1 is what DynamicBand sets for the threshold scale. While Option is held over the knob
    // it sets -1, so the popup then reads the gain.
    return alternateActive && alternateParameter != nullptr && shownMode == 1;
}

juce::String FaceplateKnob::valuePopupText()
{
    // A running drag decides first, whichever scale is shown; with no drag the popup follows the
    // scale on display.
    const auto alternate = alternateDragging || (! sliderDragOpen && pointsAtAlternateValue());
    return alternate && alternateParameter != nullptr ? alternateParameter->getCurrentValueAsText() : getTextFromValue (getValue());
}

void FaceplateKnob::refreshValuePopup()
{
    // The editor's tick asks even while nothing moves: the text is made only for a popup on screen.
    if (valuePopup.isVisible())
        valuePopup.update (*this, valuePopupText());
}

void FaceplateKnob::placeOnFaceplate()
{
    // Has to stay above printedValueReach: a label answers clicks up to 8 units away, and clicks
    // outside the component's bounds never reach hitTest.
    constexpr float labelMargin = 9.0f;
    constexpr float patchMargin = 1.0f;

    // Reaches 1.5 hit radii to each side, just enough to hold the grip circle of 1.45 radii that
    // hitTest accepts.
    const auto side = 3.0f * layoutKnob.hitRadius;
    AreaUnion grip;
    grip.add (juce::Rectangle<float> (side, side).withCentre (layoutKnob.centre));

    for (const auto& label : layoutKnob.labels)
        grip.add (grownClamped (label, labelMargin));

    // The other scales' labels count as well, so the bounds need not change when shownMode does.
    for (const auto& alternate : layoutKnob.alternates)
    {
        if (! alternate.has_value())
            continue;

        for (const auto& label : alternate->labels)
            grip.add (grownClamped (label, labelMargin));

        for (const auto& patch : alternate->patches)
            grip.add (grownClamped (patch, patchMargin));
    }

    // With no hit radius and no labels that have an area, the knob shrinks to the point at its
    // centre.
    const auto area = grip.area.value_or (juce::Rectangle<float> (layoutKnob.centre, layoutKnob.centre));
    const auto bounds = juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::floor (area.getX())),
                                                                  static_cast<int> (std::floor (area.getY())),
                                                                  static_cast<int> (std::ceil (area.getRight())),
                                                                  static_cast<int> (std::ceil (area.getBottom())));
    setBounds (bounds);
    origin = bounds.getTopLeft().toFloat();
    // Keeps the fraction that the whole-number bounds drop, so the grip circle stays centred on
    // the drawn knob.
    localCentre = layoutKnob.centre - origin;
}

float FaceplateKnob::scalePosition() const
{
    // With an empty range there is no proportion to compute, so the knob stands at the minimum's
    // end of the scale.
    if (! (getMinimum() < getMaximum()))
        return layoutKnob.reversed ? 1.0f : 0.0f;

    // The slider's mapping is not declared const in this framework version, though it changes nothing.
    const auto proportion = static_cast<float> (const_cast<FaceplateKnob&> (*this).valueToProportionOfLength (getValue()));
    return layoutKnob.reversed ? 1.0f - proportion : proportion;
}

float FaceplateKnob::angleFraction (juce::Point<float> layoutPoint) const
{
    const auto c = layoutKnob.centre;
    // Degrees clockwise from twelve o'clock. The scale runs from -135 to +135, so three o'clock
    // gives (90 + 135) / 270 = 0.83, and points in the gap at the bottom clamp to 0 or 1.
    const auto degrees = std::atan2 (layoutPoint.x - c.x, -(layoutPoint.y - c.y)) * 57.2957764f;
    return juce::jlimit (0.0f, 1.0f, (degrees + 135.0f) / 270.0f);
}

bool FaceplateKnob::holdsOption (const juce::ModifierKeys& mods)
{
    return mods.isAltDown() || (mods.isCommandDown() && mods.isShiftDown());
}

bool FaceplateKnob::isFine (const juce::ModifierKeys& mods)
{
    // Shift held with Ctrl stands for Option, not for a finer turn.
    return mods.isShiftDown() && ! mods.isCommandDown();
}

bool FaceplateKnob::targetsAlternate (const juce::ModifierKeys& mods) const
{
    // Option swaps the two parameters: on a dynamic band it reaches the gain, otherwise the threshold.
    return alternateParameter != nullptr && alternateActive != holdsOption (mods);
}

const FaceplateLayout::Knob::Alternate* FaceplateKnob::shownAlternate() const
{
    // Modes count from 1, so mode 1 is alternates[0]. Other values, such as the -1 for gain, fall
    // back to the knob's own labels.
    if (shownMode < 1 || shownMode > static_cast<int> (layoutKnob.alternates.size()))
        return nullptr;

    const auto& alternate = layoutKnob.alternates[static_cast<size_t> (shownMode - 1)];
    return alternate.has_value() ? &*alternate : nullptr;
}

const juce::Array<juce::Rectangle<float>>& FaceplateKnob::shownLabels() const
{
    if (const auto* alternate = shownAlternate())
        return alternate->labels;

    return layoutKnob.labels;
}

int FaceplateKnob::printedValueAt (juce::Point<float> layoutPoint) const
{
    int best = -1;
    float bestScore = 0.0f;
    const auto& labels = shownLabels();

    for (int i = 0; i < labels.size(); ++i)
    {
        const auto distance = distanceToRectangle (layoutPoint, labels[i]);

        if (distance > printedValueReach)
            continue;

        // The centre term only separates labels that overlap or both contain the point.
        const auto score = distance + 0.01f * layoutPoint.getDistanceFrom (labels[i].getCentre());

        if (best < 0 || score < bestScore)
        {
            best = i;
            bestScore = score;
        }
    }

    return best;
}

// Pass false for ownGesture during a drag, whose gesture mouseDown has already opened.
// alternateParameter must not be null; the callers establish that through targetsAlternate or
// alternateDragging.
void FaceplateKnob::setAlternateValue (float normalisedValue, bool ownGesture)
{
    if (ownGesture)
        alternateParameter->beginChangeGesture();

    alternateParameter->setValueNotifyingHost (normalisedValue);

    if (ownGesture)
        alternateParameter->endChangeGesture();

    refreshValuePopup();
}

void FaceplateKnob::setSliderProportionInGesture (double proportion)
{
    // Setting the slider's value outside a drag does not open a host gesture, so it is opened
    // here. The synchronous notification lets listeners write the parameter before the gesture
    // ends.
    mainParameter.beginChangeGesture();
    setValue (proportionOfLengthToValue (proportion), juce::sendNotificationSync);
    mainParameter.endChangeGesture();
}

bool FaceplateKnob::hitTest (int x, int y)
{
    const juce::Point<float> p { static_cast<float> (x), static_cast<float> (y) };

    if (p.getDistanceFrom (localCentre) <= gripRadiusFactor * layoutKnob.hitRadius)
        return true;

    return printedValueAt (p + origin) >= 0;
}

void FaceplateKnob::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (printedValueAt (e.position + origin) >= 0 ? juce::MouseCursor::PointingHandCursor
                                                              : juce::MouseCursor::NormalCursor);
    valuePopup.show (*this, valuePopupText(), hoverPopupMs);
}

void FaceplateKnob::mouseExit (const juce::MouseEvent& e)
{
    // During a drag the pointer often leaves the knob, and the value should stay readable until
    // the release.
    if (! isDragging())
        valuePopup.hide();

    juce::Slider::mouseExit (e);
}

void FaceplateKnob::mouseDown (const juce::MouseEvent& e)
{
    // The order of the tests decides the press: menu, Command-click, the alternate parameter, a
    // jump to a printed value, then a plain slider drag. pressHandled marks a press that is
    // already complete, so that mouseDrag and mouseUp leave it alone.
    pressHandled = false;
    // The menu click is a right-click, or Control-click on macOS; Command is Ctrl elsewhere. Command
    // with Shift is Option's stand-in, not a Command-click.
    const auto menuClick = e.mods.isPopupMenu();

    if (onPopupMenuClick && menuClick)
    {
        pressHandled = true;
        onPopupMenuClick();
        return;
    }

    if (onCommandClick && e.mods.isCommandDown() && ! e.mods.isShiftDown() && ! menuClick && isEnabled())
    {
        pressHandled = true;
        onCommandClick();
        return;
    }

    const auto label = printedValueAt (e.position + origin);
    const auto canJump = label >= 0 && shownLabels().size() >= 2;

    if (targetsAlternate (e.mods) && isEnabled())
    {
        if (alternateActive && canJump)
        {
            pressHandled = true;
            // The value comes from the label's angle around the knob, not from its printed text,
            // so a label has to sit at the angle of the value it names.
            setAlternateValue (angleFraction (shownLabels()[label].getCentre()), true);
            return;
        }

        alternateDragging = true;
        dragPosition = alternateParameter->getValue();
        lastMousePosition = e.position;
        // Stays open until mouseUp or the destructor closes it, so alternateParameter has to
        // remain set that long. DynamicBand::update sees to this while its thresholdDrag is on.
        alternateParameter->beginChangeGesture();

        if (onAlternateGesture)
            onAlternateGesture (true);

        valuePopup.show (*this, valuePopupText(), 0);
        return;
    }

    if (canJump && isEnabled() && ! menuClick)
    {
        pressHandled = true;
        const auto fraction = angleFraction (shownLabels()[label].getCentre());
        // The fraction runs along the printed scale. On a reversed knob a label at 0.25 stands for
        // the slider proportion 0.75.
        setSliderProportionInGesture (layoutKnob.reversed ? 1.0f - fraction : fraction);
        return;
    }

    dragPosition = valueToProportionOfLength (getValue());
    lastMousePosition = e.position;
    // An Option-click returns to the default when released without moving; inside the slider's drag
    // gesture, so that an Option-drag instead turns the knob from where it stands.
    resetOnRelease = holdsOption (e.mods) && isDoubleClickReturnEnabled() && isEnabled();
    juce::Slider::mouseDown (e);

    // The base class may decline the press; only startedDragging shows that a drag has really
    // begun.
    if (sliderDragOpen)
        valuePopup.show (*this, valuePopupText(), 0);
}

void FaceplateKnob::mouseDrag (const juce::MouseEvent& e)
{
    const auto takeDelta = [this, &e]
    {
        // Moving right and moving up both count as positive. Each call uses up the movement since
        // the last one, so it may run just once per event.
        const auto delta = static_cast<double> ((e.position.x - lastMousePosition.x) + (lastMousePosition.y - e.position.y));
        lastMousePosition = e.position;
        return delta;
    };

    if (alternateDragging)
    {
        const auto units = isFine (e.mods) ? fineAlternateDragUnitsForSweep : alternateDragUnitsForSweep;
        // Without Shift, 35.2 units of travel move the alternate parameter by 0.1.
        dragPosition = juce::jlimit (0.0, 1.0, dragPosition + takeDelta() / units);
        // The running position stays unsnapped, so dragging back below the snap resumes smoothly.
        setAlternateValue (dragPosition > alternateTopSnap ? 1.0f : static_cast<float> (dragPosition), false);
        return;
    }

    if (pressHandled || ! isEnabled() || e.mods.isPopupMenu())
        return;

    if (targetsAlternate (e.mods))
    {
        // Option changed during a plain drag, so the knob holds still. Following the pointer here
        // keeps it from jumping when the key changes back.
        lastMousePosition = e.position;
        return;
    }

    const auto units = isFine (e.mods) ? fineDragUnitsForSweep : dragUnitsForSweep;
    const auto delta = takeDelta();

    // A drag event may arrive without movement and must not cancel the reset of an Option-click.
    if (delta != 0.0)
        resetOnRelease = false;

    // The running position is kept apart from the slider's value, so movements too small for one
    // step of a stepped parameter still add up. Plain travel of 22 units is 0.1, with Shift 0.02.
    dragPosition = juce::jlimit (0.0, 1.0, dragPosition + (layoutKnob.reversed ? -delta : delta) / units);
    setValue (proportionOfLengthToValue (dragPosition), juce::sendNotificationSync);
}

void FaceplateKnob::mouseUp (const juce::MouseEvent& e)
{
    if (alternateDragging)
    {
        alternateDragging = false;
        alternateParameter->endChangeGesture();

        if (onAlternateGesture)
            onAlternateGesture (false);

        valuePopup.hide();
        return;
    }

    if (! pressHandled)
    {
        // Has to come before the base class's mouseUp, which ends the drag, so that the reset
        // falls inside the same host gesture.
        if (resetOnRelease)
            setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);

        juce::Slider::mouseUp (e);
        valuePopup.hide();
    }

    pressHandled = false;
    resetOnRelease = false;
}

void FaceplateKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (targetsAlternate (e.mods))
    {
        setAlternateValue (alternateParameter->getDefaultValue(), true);
        return;
    }

    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void FaceplateKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled())
        return;

    // The stronger axis wins, and a horizontal movement counts with its sign flipped: deltaX 0.3
    // with deltaY 0.1 gives -0.3.
    auto w = static_cast<double> (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY);

    if (wheel.isReversed)
        w = -w;

    if (isFine (e.mods))
        w *= fineWheelFactor;

    if (targetsAlternate (e.mods))
    {
        const auto current = static_cast<double> (alternateParameter->getValue());
        auto a = alternateWheelPosition;

        // Start again from the parameter when something else has moved it since the last step.
        if (a < 0.0 || std::abs (a - current) > wheelResyncDistance)
            a = current;

        alternateWheelPosition = juce::jlimit (0.0, 1.0, a + w * alternateWheelSweepPerUnit);
        setAlternateValue (alternateWheelPosition > alternateTopSnap ? 1.0f : static_cast<float> (alternateWheelPosition), true);
        return;
    }

    const auto current = static_cast<double> (scalePosition());
    auto s = wheelPosition;

    if (s < 0.0 || std::abs (s - current) > wheelResyncDistance)
        s = current;

    // Works along the printed scale. On a reversed knob at proportion 0.40 the position is 0.60; a
    // notch of +0.03 makes it 0.63, which sets the proportion to 0.37.
    wheelPosition = juce::jlimit (0.0, 1.0, s + w * wheelSweepPerUnit);
    setSliderProportionInGesture (layoutKnob.reversed ? 1.0 - wheelPosition : wheelPosition);
}

bool FaceplateKnob::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto increases = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const auto decreases = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;

    if (! increases && ! decreases)
        return juce::Slider::keyPressed (key);

    const auto steps = mainParameter.getNumSteps();
    auto step = key.getModifiers().isShiftDown() ? fineKeyStep : keyStep;

    // A parameter with few steps moves one whole step per key press, Shift or not: with 5 steps
    // that is 0.25. A smaller move could be rounded back to the old value.
    if (steps >= 2 && steps <= 63)
        step = 1.0 / (steps - 1);

    // Arrow keys change the main parameter even while the alternate is active, and up raises its
    // value on a reversed knob too.
    const auto value = juce::jlimit (0.0, 1.0, static_cast<double> (mainParameter.getValue()) + (increases ? step : -step));
    mainParameter.beginChangeGesture();
    mainParameter.setValueNotifyingHost (static_cast<float> (value));
    mainParameter.endChangeGesture();
    return true;
}

void FaceplateKnob::focusGained (FocusChangeType cause)
{
    // The ring helps keyboard users find the knob; focus gained by a mouse click leaves it hidden.
    focusRingShown = cause == focusChangedByTabKey;
    repaint();
}

void FaceplateKnob::focusLost (FocusChangeType)
{
    focusRingShown = false;
    repaint();
}
