#include "editor/ReductionRing.h"

#include <cmath>

namespace
{
constexpr float sweepEndRadians = 2.3561945f;
constexpr float sweepRadians = -270.0f * 0.017453292f;
constexpr float ringRadiusUnits = 46.5f;
constexpr float repaintSideUnits = 104.0f;
constexpr float smallestFractionDrawn = 0.004f;
constexpr float repaintThresholdDb = 0.02f;

// Fast rise and slow fall at the 33 ms tick: time constants of about 9.9 ms and 148.5 ms.
constexpr float riseExponent = -3.3333335f;
constexpr float fallExponent = -0.22222222f;

float strokeUnit (float scale)
{
    return 2.2f * scale;
}
} // namespace

bool ReductionRing::isOn() const
{
    const auto normalised = enableParameter->getValue();
    // The limit knob is off at its top, 0 dB.
    return inverted ? normalised < 0.999f : normalised >= 0.5f;
}

float ReductionRing::publishedReductionDb (const MeterView& meters) const
{
    return (inverted ? meters.limiterGainReduction : meters.compressorGainReduction).load (std::memory_order_relaxed);
}

float ReductionRing::targetDb (const MeterView& meters, float panelLight) const
{
    const auto reduction = publishedReductionDb (meters);
    return isOn() && std::isfinite (reduction) ? juce::jmin (juce::jmax (reduction, 0.0f), maxDb) * panelLight : 0.0f;
}

juce::Rectangle<int> ReductionRing::update (const MeterView& meters, float panelLight, juce::Rectangle<int> faceplateBounds)
{
    if (layoutKnob == nullptr || enableParameter == nullptr)
        return {};

    const auto on = isOn();
    const auto target = targetDb (meters, panelLight);

    smoothed += (target - smoothed) * (1.0f - std::exp (target > smoothed ? riseExponent : fallExponent));

    if (! shown.follow (smoothed, maxDb) && on == active)
        return {};

    active = on;
    shown.db = smoothed;
    return KnobRing::ringSquare (*layoutKnob).getIntersection (faceplateBounds.withZeroOrigin());
}

bool ReductionRing::isAtRest (const MeterView& meters, float panelLight) const
{
    if (layoutKnob == nullptr || enableParameter == nullptr)
        return true;

    return isOn() == active && shown.holdsOnTheWayTo (smoothed, targetDb (meters, panelLight), maxDb);
}

void ReductionRing::paint (juce::Graphics& g, const KnobRing::Ground* ground) const
{
    if (layoutKnob == nullptr || ! active)
        return;

    KnobRing::paintReduction (g, *layoutKnob, shown.db / maxDb, ground, &trackPixels);
}

namespace KnobRing
{
bool ShownReduction::follow (float followedDb, float fullDb)
{
    const auto arcChanges = showsArc (db / fullDb) != showsArc (followedDb / fullDb);

    if (std::abs (followedDb - db) <= repaintThresholdDb && ! arcChanges)
        return false;

    db = followedDb;
    return true;
}

bool ShownReduction::holdsOnTheWayTo (float followedDb, float targetDb, float fullDb) const
{
    // The follower moves from where it is toward the target and never beyond it, so it stays within
    // the span of the two: when both ends lie within a step of what is shown, on the same side of the
    // arc's first visible fraction, so does every value on the way.
    const auto staysWithinStep = std::abs (followedDb - db) <= repaintThresholdDb && std::abs (targetDb - db) <= repaintThresholdDb;
    const auto arc = showsArc (db / fullDb);
    return staysWithinStep && showsArc (followedDb / fullDb) == arc && showsArc (targetDb / fullDb) == arc;
}

juce::Rectangle<int> ringSquare (const FaceplateLayout::Knob& knob)
{
    const auto side = repaintSideUnits * knob.scale;
    return juce::Rectangle<float> (side, side).withCentre (knob.centre).getSmallestIntegerContainer();
}

bool showsArc (float fraction)
{
    return juce::jlimit (0.0f, 1.0f, fraction) > smallestFractionDrawn;
}

void paintTrack (juce::Graphics& g, juce::Point<float> centre, float scale)
{
    const auto circle = juce::Rectangle<float> (2.0f * ringRadiusUnits * scale, 2.0f * ringRadiusUnits * scale).withCentre (centre);

    g.setColour (juce::Colour (0x1f4a90e2));
    g.drawEllipse (circle, 2.6f * strokeUnit (scale));
    g.setColour (juce::Colour (0x994a90e2));
    g.drawEllipse (circle, 0.6f * strokeUnit (scale));
}

void paintArc (juce::Graphics& g, juce::Point<float> centre, float scale, float fromAngle)
{
    if (sweepEndRadians - fromAngle <= 0.01f)
        return;

    const auto radius = ringRadiusUnits * scale;
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, sweepEndRadians, true);

    const auto w = strokeUnit (scale);
    g.setColour (juce::Colour (0x40a9d4ff));
    g.strokePath (arc, juce::PathStrokeType (3.2f * w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xffa9d4ff));
    g.strokePath (arc, juce::PathStrokeType (1.5f * w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintReduction (juce::Graphics& g, const FaceplateLayout::Knob& knob, float fraction,
                     const Ground* ground, PixelCache* trackPixels)
{
    const auto square = ringSquare (knob);

    // Most repaints are elsewhere on the faceplate: stroking the ring there would be wasted, and
    // the renderer cuts each stroke by every part of the clip, so the clip is first cut to the ring.
    if (! g.clipRegionIntersects (square))
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (square);

    if (ground != nullptr && trackPixels != nullptr)
        trackPixels->draw (g, ground->faceplate, square, {}, [&knob, ground] (juce::Graphics& trackGraphics)
                           {
                               ground->paint (trackGraphics);
                               paintTrack (trackGraphics, knob.centre, knob.scale); });
    else
        paintTrack (g, knob.centre, knob.scale);

    if (showsArc (fraction))
        paintArc (g, knob.centre, knob.scale, juce::jlimit (0.0f, 1.0f, fraction) * sweepRadians + sweepEndRadians);
}
} // namespace KnobRing
