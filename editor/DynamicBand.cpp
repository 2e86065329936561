/*
 * Keeps one EQ band's knob, ring and threshold readout in step with its parameters and the
 * published gain change. On each tick update chooses the knob's scale, moves the smoothed cut
 * toward its target and repaints the areas whose picture has changed, judged against the values
 * stored at the last repaint. handleThresholdGesture brackets a drag through thresholdDrag, which
 * makes paintReadout draw and makes update keep the knob's alternate parameter. The pointers may
 * be null, and the code then returns early or skips that part.
 */
#include "editor/DynamicBand.h"

#include "editor/FaceplateWidgets.h"
#include "editor/LiveModifiers.h"
#include "engine/dsp/ApproximatelyEqual.h"
#include "engine/dsp/NumberText.h"

#include <cmath>

namespace
{
constexpr float maximumCutDb = 12.0f;
// Per tick a growing cut covers 1 - exp(-3.33), about 96 % of the remaining way, and a shrinking
// one 1 - exp(-0.22), about 20 %. Heading for 6 dB from 0 the first tick reaches 5.79 dB; falling
// from 6 dB to 0 it reaches 4.80 dB.
constexpr float riseCoefficient = -3.3333335f;
constexpr float fallCoefficient = -0.22222222f;
constexpr float gainRepaintDb = 0.05f;
constexpr float levelRepaintDb = 0.2f;
constexpr float thresholdOffDb = -0.05f;
constexpr int thresholdShown = 1;
constexpr int gainShown = -1;

juce::Rectangle<int> enclosingIntegerRectangle (juce::Rectangle<float> r)
{
    // Rounds outward, so a repaint of the result also covers pixels that the float rectangle only
    // partly touches.
    return juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::floor (r.getX())), static_cast<int> (std::floor (r.getY())),
                                                     static_cast<int> (std::ceil (r.getRight())), static_cast<int> (std::ceil (r.getBottom())));
}

void repaintOn (juce::Component& faceplate, juce::Rectangle<int> area)
{
    const auto clipped = area.getIntersection (faceplate.getLocalBounds());

    if (! clipped.isEmpty())
        faceplate.repaint (clipped);
}

juce::Rectangle<int> unionOfAreas (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    if (a.isEmpty())
        return b;

    return b.isEmpty() ? a : a.getUnion (b);
}

/** The cut a band's ring heads for at a gain change: a boost or a value that is no number cuts nothing. */
float cutFor (float gainDb)
{
    // A gain of -15 dB gives 12, -4 gives 4 and +3 gives 0. The finite check matters because
    // update feeds the result back into cut, where a NaN would stay for good.
    return std::isfinite (gainDb) && gainDb <= 0.0f ? juce::jmin (-gainDb, maximumCutDb) : 0.0f;
}

void showScale (FaceplateKnob& knob, int wantedMode)
{
    if (knob.shownMode != wantedMode)
    {
        knob.shownMode = wantedMode;
        knob.repaint();
    }
}
} // namespace

bool DynamicBand::isDynamic() const
{
    return dynamicParameter != nullptr && dynamicParameter->getValue() >= 0.5f;
}

juce::Rectangle<int> DynamicBand::bandArea() const
{
    if (layoutKnob == nullptr)
        return {};

    const auto side = 128.0f * layoutKnob->scale;
    return enclosingIntegerRectangle (juce::Rectangle<float> (side, side).withCentre (layoutKnob->centre)).expanded (2);
}

juce::Rectangle<int> DynamicBand::readoutBox() const
{
    if (layoutKnob == nullptr)
        return {};

    const auto centre = layoutKnob->centre;
    // The box ends 2 units above a point 58 scaled units over the centre. Its own size of 180 by
    // 20 does not follow the knob's scale.
    return enclosingIntegerRectangle ({ centre.x - 90.0f, centre.y - 58.0f * layoutKnob->scale - 22.0f, 180.0f, 20.0f });
}

void DynamicBand::update (float publishedGainDb, float detectorLevelDb, juce::Component& faceplate)
{
    if (layoutKnob == nullptr || dynamicParameter == nullptr || thresholdParameter == nullptr)
        return;

    const auto dynamic = isDynamic();

    if (knob != nullptr)
    {
        // A running THRESH drag keeps its parameter even if the band is switched off under it.
        knob->alternateParameter = dynamic || thresholdDrag ? thresholdParameter : nullptr;

        if (knob->alternateActive != dynamic)
        {
            knob->alternateActive = dynamic;
            knob->repaint();
        }

        // A static band shows its gain scale. The gain scale also appears on a dynamic band while
        // Option is held over the knob, unless a THRESH drag is running.
        auto wanted = gainShown;

        if (dynamic)
        {
            // The key itself, not the last event: Option pressed over a resting pointer shows at once. Both
            // questions go to the window system, so the key is asked only while the pointer is over the knob.
            const auto optionOverKnob = knob->isMouseOver (true) && FaceplateKnob::holdsOption (liveModifiers::keys());
            wanted = optionOverKnob && ! thresholdDrag ? gainShown : thresholdShown;
        }

        showScale (*knob, wanted);
        knob->refreshValuePopup();
    }

    // Switching the band off sets the target to zero but leaves cut alone, so the ring empties
    // over several ticks instead of vanishing.
    const auto gain = dynamic ? publishedGainDb : 0.0f;
    const auto target = cutFor (gain);
    cut += (target - cut) * (1.0f - std::exp (target > cut ? riseCoefficient : fallCoefficient));

    // The cut shows only in the ring: its square is all that changes.
    if (shownCut.follow (cut, maximumCutDb))
        repaintOn (faceplate, KnobRing::ringSquare (*layoutKnob));

    const auto threshold = thresholdParameter->getValue();
    const auto thresholdChanged = ! brannoval::approximatelyEqual (threshold, lastThreshold);
    const auto changed = dynamic != lastDynamic || thresholdChanged;
    // Outside a THRESH drag the gain change shows only through the ring's cut, repainted above.
    const auto readoutChanged = std::abs (gain - lastGain) > gainRepaintDb || std::abs (detectorLevelDb - lastLevel) > levelRepaintDb;

    // Storing the values and asking for the repaint belong together: values stored without a
    // repaint would hide a change from later ticks.
    auto repaintBand = [&] (bool withReadout)
    {
        lastDynamic = dynamic;
        lastGain = gain;
        lastLevel = detectorLevelDb;
        lastThreshold = threshold;

        if (knob != nullptr)
            knob->repaint();

        repaintOn (faceplate, withReadout ? unionOfAreas (bandArea(), readoutBox()) : bandArea());
    };

    if (thresholdDrag)
    {
        if (changed || readoutChanged)
            repaintBand (true);
    }
    else if (changed)
    {
        repaintBand (thresholdChanged);
    }
}

bool DynamicBand::isAtRest (float publishedGainDb) const
{
    // Matches the early return in update: with one of these missing a tick does nothing, so there
    // is nothing to wait for.
    if (layoutKnob == nullptr || dynamicParameter == nullptr || thresholdParameter == nullptr)
        return true;

    // These cases need ticks even when the ring has settled: the readout follows live values
    // during a drag, and update polls the Option key only from a tick.
    if (thresholdDrag || (knob != nullptr && isDynamic() && knob->isMouseOver (true)))
        return false;

    return shownCut.holdsOnTheWayTo (cut, cutFor (isDynamic() ? publishedGainDb : 0.0f), maximumCutDb);
}

void DynamicBand::handleThresholdGesture (bool active, juce::Component& faceplate)
{
    // Set before the repaint below, because paintReadout draws the box only while this is true.
    thresholdDrag = active;

    if (knob != nullptr)
    {
        showScale (*knob, active || isDynamic() ? thresholdShown : gainShown);
        knob->refreshValuePopup();
    }

    // Shows the readout at the start of the drag and wipes it at the end.
    repaintOn (faceplate, unionOfAreas (bandArea(), readoutBox()));
}

void DynamicBand::toggleDynamic()
{
    if (dynamicParameter == nullptr)
        return;

    // The gesture calls enclose the change so that a host recording automation sees one complete
    // edit.
    dynamicParameter->beginChangeGesture();
    dynamicParameter->setValueNotifyingHost (dynamicParameter->getValue() >= 0.5f ? 0.0f : 1.0f);
    dynamicParameter->endChangeGesture();
}

juce::PopupMenu DynamicBand::createMenu() const
{
    juce::PopupMenu menu;

    if (dynamicParameter == nullptr || thresholdParameter == nullptr)
        return menu;

#if JUCE_MAC
    const juce::String switchClick = "Command-click";
#else
    const juce::String switchClick = "Ctrl-click";
#endif

    if (knob != nullptr)
        menu.setLookAndFeel (&knob->getLookAndFeel());

    // The caller has to act on the chosen id. The threshold item is disabled and only displays its
    // value.
    menu.addItem (toggleItemId, isDynamic() ? "Make band static" : "Make band dynamic");
    menu.addItem (thresholdItemId,
                  "Threshold: " + thresholdParameter->getCurrentValueAsText() + " (" + switchClick + " the knob to switch)",
                  false);
    return menu;
}

juce::PopupMenu::Options DynamicBand::menuOptions() const
{
    const auto pointer = juce::Desktop::getMousePosition();
    auto options = juce::PopupMenu::Options();

    // The knob as target scales the menu with the window; the area keeps it at the pointer.
    if (knob != nullptr)
        options = options.withTargetComponent (knob);

    return options.withTargetScreenArea ({ pointer.x, pointer.y, 1, 1 });
}

juce::String DynamicBand::readoutText() const
{
    if (thresholdParameter == nullptr)
        return {};

    // getValue is normalised from 0 to 1, while the comparison and the text below need decibels.
    const auto thresholdDb = thresholdParameter->convertFrom0to1 (thresholdParameter->getValue());

    if (thresholdDb > thresholdOffDb)
        return "DYNAMIC OFF";

    // The UTF-8 bytes of the true minus sign, U+2212, and on the next line of a middle dot between
    // spaces.
    const juce::String minusSign (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    const juce::String separator (juce::CharPointer_UTF8 (" \xc2\xb7 "));

    const auto threshold = brannoval::numberText::general (thresholdDb).replace ("-", minusSign);
    // Uses the smoothed cut, so the number agrees with the ring rather than with the latest
    // published gain.
    const auto cutting = brannoval::numberText::fixed (juce::jmax (cut, 0.0f), 1);
    return "THRESH " + threshold + " dB" + separator + "cutting " + cutting + " dB";
}

void DynamicBand::paintReadout (juce::Graphics& g, const juce::Font& font) const
{
    if (layoutKnob == nullptr || ! thresholdDrag)
        return;

    const auto box = readoutBox().toFloat();
    g.setColour (faceplatePalette::popupBackground.withAlpha (static_cast<juce::uint8> (0xeb)));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (faceplatePalette::legendColour);
    g.setFont (font);
    g.drawText (readoutText(), box, juce::Justification::centred, true);
}
