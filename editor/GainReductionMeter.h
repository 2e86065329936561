#pragma once

#include "editor/FaceplateLayout.h"
#include "editor/FrameTicker.h"
#include "editor/PixelCache.h"
#include "engine/processor/MeterView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

/** The embedded typeface at height 14, made once per process; the meters set their own point height on it. */
juce::Font lookAndFeelFont();

/** A moving-needle meter window of the faceplate: the gain-reduction meter (compressor and limiter
    needles over the printed scale) or the output meter (VU over the printed scale, or dBFS on a dial
    of its own, showing the chain's output or its input). It reads the published values through a
    view and switches the output meter's scale, a setting handed to it beside the view. */
class GainReductionMeter : public juce::Component,
                           public juce::SettableTooltipClient
{
public:
    /** `scaleSetting` is the output meter's scale, 1 = dBFS and 0 = VU, which a click on that meter switches. */
    GainReductionMeter (MeterView published, std::atomic<int>& scaleSetting, const FaceplateLayout::Meter& meterRecord);
    ~GainReductionMeter() override;

    /** One tick, `elapsedSeconds` after the last: moves the needles over that time (a quarter second
        at most). While it runs, the meter ticks every 16 ms while anything it shows moves; while nothing
        does, ten times a second, until the first change brings it back to 16 ms. */
    void tick (double elapsedSeconds);

    /** Starts the ticks, or stops them while nobody can see the meter. Started again, the needles go
        on from where they were drawn. */
    void setTicking (bool shouldTick);

    /** The interval of the ticks in milliseconds, 0 while they are stopped. */
    int tickIntervalMs() const noexcept { return ticker.intervalMs(); }

    /** Moves the needles over `dtSeconds` and repaints when what is shown changed. */
    void advance (float dtSeconds);

    /** The needle angle in degrees (0 straight up, clockwise positive) for a value in the meter's current unit. */
    float angleForGainReduction (float value) const;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;

    /** The main needle in its own unit: reduction dB, VU dB or dBFS. */
    float needleValue() const noexcept { return needle; }

    /** The limiter needle of the gain-reduction meter in dB; the output meter keeps it equal to the main needle. */
    float secondNeedleValue() const noexcept { return secondNeedle; }

    /** Panel illumination, 0..1: the editor's tick dims the meter with it while the plug-in is bypassed. */
    float light = 1.0f;

private:
    void tickByTheClock();
    bool isOutputMeter() const noexcept { return meter.hasVuRange; }
    bool isDbfsMode() const noexcept;
    bool showsInput() const noexcept;
    float restingValue() const noexcept;
    float dbfsTarget() const noexcept;
    float vuTarget() const noexcept;
    static float reductionTarget (const std::atomic<float>& publishedReduction) noexcept;
    std::pair<float, float> needleTargets() const noexcept;
    void advanceDbfs (float dtSeconds);
    void advanceVu (float dtSeconds);
    void advanceReduction (float dtSeconds);
    float repaintStep() const noexcept;
    bool needlesMovedVisibly() const noexcept;
    bool showsTheLatest() const noexcept;
    void repaintNeedles();
    void repaintWhole();
    juce::Rectangle<int> needleArea (float value) const;

    float angleForDbfs (float dbfs) const noexcept;
    float angleForVu (float vu) const noexcept;
    float angleForReduction (float reductionDb) const noexcept;

    juce::Rectangle<float> toLocal (juce::Rectangle<float> layoutArea) const;
    juce::Point<float> toLocal (juce::Point<float> layoutPoint) const;
    juce::Point<float> onDial (float radius, float degrees) const;

    bool clipIsInsideFace (juce::Graphics& g, juce::Rectangle<float> face) const;
    void clipToFace (juce::Graphics& g, juce::Rectangle<float> face) const;
    void paintBypassShadow (juce::Graphics& g, float dim) const;
    void paintDbfsDial (juce::Graphics& g, juce::Rectangle<float> face) const;
    void paintDbfsTicks (juce::Graphics& g, float k) const;
    void paintDbfsGlass (juce::Graphics& g, juce::Rectangle<float> face) const;
    void paintGlass (juce::Graphics& g, juce::Rectangle<float> face, juce::Colour colour, float depth) const;
    void paintNeedle (juce::Graphics& g, float value, juce::Colour colour) const;
    const juce::Image& bypassShadowMask() const;

    bool shownInput = false;
    bool shownDbfs = false;
    float secondNeedle = 0.0f;
    MeterView meters;
    std::atomic<int>& outputScale;
    FaceplateLayout::Meter meter;
    float needle = 0.0f;
    double lastTime = 0.0;
    // Where the needles stand on screen: they move on there only by steps worth a repaint.
    float shownNeedle = 0.0f;
    float shownSecondNeedle = 0.0f;
    // The blurred outline of the window, made at the first bypassed paint; only its colour fades.
    mutable juce::Image shadowMask;
    // The dBFS dial under the needle: a needle's repaint inside the face copies it.
    PixelCache dialPixels { false };
    FrameTicker ticker { *this, [this]
                         { tickByTheClock(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainReductionMeter)
};
