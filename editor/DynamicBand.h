#pragma once

#include "editor/FaceplateKnob.h"
#include "editor/FaceplateLayout.h"
#include "editor/ReductionRing.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The editor's view of one dynamic EQ band: its switch and threshold, the smoothed cut its ring and
    readout show, and what was on screen at its last repaint. */
struct DynamicBand
{
    const FaceplateLayout::Knob* layoutKnob = nullptr;
    juce::RangedAudioParameter* dynamicParameter = nullptr;
    juce::RangedAudioParameter* thresholdParameter = nullptr;
    float lastGain = 0.0f;
    float cut = 0.0f;
    /** The cut as the ring last painted it. */
    KnobRing::ShownReduction shownCut;
    bool lastDynamic = false;
    float lastLevel = -120.0f;
    float lastThreshold = 0.0f;
    bool thresholdDrag = false;
    FaceplateKnob* knob = nullptr;

    /** True while the band's switch is on. */
    bool isDynamic() const;

    /** The square around the knob that holds its ring, in faceplate units. */
    juce::Rectangle<int> bandArea() const;

    /** The box above the knob where the threshold readout is drawn, in faceplate units. */
    juce::Rectangle<int> readoutBox() const;

    /** One editor tick: follows the switch, the published gain change and detector level, and
        repaints on the faceplate only what changed. */
    void update (float publishedGainDb, float detectorLevelDb, juce::Component& faceplate);

    /** True when no further tick would change what the band shows while the published gain change,
        the switch and the threshold stay as they are: its ring has arrived, no THRESH drag runs, and
        the pointer is not over the knob of a dynamic band, where Option may be pressed at any moment. */
    bool isAtRest (float publishedGainDb) const;

    /** A THRESH drag on the knob starts (true) or ends (false). */
    void handleThresholdGesture (bool active, juce::Component& faceplate);

    /** Flips the band between static and dynamic as one host gesture. */
    void toggleDynamic();

    /** The band menu: make the band static or dynamic, and the threshold for information. */
    juce::PopupMenu createMenu() const;

    /** Where the band menu opens: at the pointer, in the knob's look and scaled with the window. */
    juce::PopupMenu::Options menuOptions() const;

    /** The readout text while THRESH is dragged. */
    juce::String readoutText() const;

    /** Draws the readout box when a THRESH drag is in progress. */
    void paintReadout (juce::Graphics& g, const juce::Font& font) const;

    /** Menu item ids. */
    static constexpr int toggleItemId = 1;
    static constexpr int thresholdItemId = 2;
};
