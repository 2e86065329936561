#pragma once

#include "editor/FaceplateLayout.h"
#include "editor/PixelCache.h"
#include "engine/processor/MeterView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace KnobRing
{
/** The faceplate a ring is painted on and a painter of what lies under every ring there. A ring's
    square keeps that ground and its track as one opaque image: a repaint copies the square instead
    of blending the track over the photograph. */
struct Ground
{
    const juce::Component& faceplate;
    std::function<void (juce::Graphics&)> paint;
};

/** The reduction a ring has on screen: it moves on to the followed value, and the ring is repainted,
    only when the difference would show, so the screen never keeps a ring the painter no longer draws. */
struct ShownReduction
{
    float db = 0.0f;

    /** Takes `followedDb` as shown and returns true when it differs visibly from what is shown: by
        more than the smallest step worth a repaint, or because the arc appears or disappears. */
    bool follow (float followedDb, float fullDb);

    /** True when a value at `followedDb` heading for `targetDb` will never differ visibly from what
        is shown: no tick of the follower would draw anything until the target moves. */
    bool holdsOnTheWayTo (float followedDb, float targetDb, float fullDb) const;
};
} // namespace KnobRing

/** A light-blue ring around a knob that grows back from the end of the knob's printed sweep as the
    compressor (or, inverted, the limiter) reduces the level. */
struct ReductionRing
{
    const FaceplateLayout::Knob* layoutKnob = nullptr;
    juce::RangedAudioParameter* enableParameter = nullptr;
    /** The limit ring: on while the LIMIT knob is below its top, and fed by the limiter's reduction. */
    bool inverted = false;
    float maxDb = 20.0f;
    float smoothed = 0.0f;
    bool active = false;
    /** The reduction as last painted; `smoothed` may have moved on by less than is worth a repaint. */
    KnobRing::ShownReduction shown;

    /** True while the enable parameter switches the ring on. */
    bool isOn() const;

    /** The reduction published for this ring, in dB. */
    float publishedReductionDb (const MeterView& meters) const;

    /** Where the ring is heading, in dB: the published reduction, capped and scaled by the panel
        light, while the ring is on; 0 while it is off. */
    float targetDb (const MeterView& meters, float panelLight) const;

    /** One editor tick: follows the published reduction, scaled by the panel light, and returns the
        part of the faceplate (whose size is given) to repaint, empty when nothing visible changed. */
    juce::Rectangle<int> update (const MeterView& meters, float panelLight, juce::Rectangle<int> faceplateBounds);

    /** True when no further tick would change what the ring shows while the published reduction,
        the panel light and the switch stay as they are. */
    bool isAtRest (const MeterView& meters, float panelLight) const;

    /** The track and, when there is reduction to show, the arc; nothing while the ring is off. Given
        the ground, the track comes from an image kept with the ground under it. */
    void paint (juce::Graphics& g, const KnobRing::Ground* ground = nullptr) const;

    /** The ground and the track as they were last painted on the faceplate. */
    mutable PixelCache trackPixels { true };
};

/** The painting shared by the reduction rings and the dynamic bands' rings, in faceplate units. */
namespace KnobRing
{
/** The faint circle that the arc runs on. */
void paintTrack (juce::Graphics& g, juce::Point<float> centre, float scale);

/** One reduction arc from `fromAngle` (radians, clockwise from straight up) to the end of the printed sweep. */
void paintArc (juce::Graphics& g, juce::Point<float> centre, float scale, float fromAngle);

/** The square around a knob that holds its ring and nothing more of it, in faceplate units. */
juce::Rectangle<int> ringSquare (const FaceplateLayout::Knob& knob);

/** True when `fraction` of the sweep is enough for an arc to be drawn. */
bool showsArc (float fraction);

/** The track and, when `fraction` of the sweep is worth drawing, the arc over that fraction. Given
    the ground, the track comes from `trackPixels` (opaque), which keeps the ground under it: neither
    changes while the window keeps its size. */
void paintReduction (juce::Graphics& g, const FaceplateLayout::Knob& knob, float fraction,
                     const Ground* ground = nullptr, PixelCache* trackPixels = nullptr);
} // namespace KnobRing
