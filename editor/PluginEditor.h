#pragma once

#include "editor/ChromeSwitch.h"
#include "editor/DynamicBand.h"
#include "editor/FaceplateKnob.h"
#include "editor/FaceplateLayout.h"
#include "editor/FaceplateWidgets.h"
#include "editor/FrameTicker.h"
#include "editor/GainReductionMeter.h"
#include "editor/HoverTip.h"
#include "editor/InButton.h"
#include "editor/PixelCache.h"
#include "editor/ReductionRing.h"
#include "editor/UpdateNotice.h"
#include "engine/processor/PluginProcessor.h"
#include "presets/PresetBar.h"

#include <array>
#include <functional>

/** The plug-in's window: the photographic faceplate under its light, drawn at one design size and
    scaled to the window. */
class DruskStripAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int presetBarHeight = 54;

    explicit DruskStripAudioProcessorEditor (DruskStripAudioProcessor& processorToShow);
    ~DruskStripAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The editor's tick: the two reduction rings, the four dynamic bands, the meter source lamp, then
        the panel light. Every 33 ms while anything it drives moves or the pointer rests on a dynamic
        band's knob; while nothing does, ten times a second, until the first change brings it back to
        33 ms. It and the meters' ticks stop while the editor is not showing. */
    void timerCallback();

    /** The tick's interval in milliseconds, 0 while it is stopped. */
    int tickIntervalMs() const noexcept { return ticker.intervalMs(); }

    /** The pointer came onto an EQ gain knob: while its band is dynamic, the tick looks for Option at
        every 33 ms from now on, as long as the pointer stays. */
    void mouseEnter (const juce::MouseEvent& e) override;

    /** The editor tick's step for dynamic band 0..3 (low to high). */
    void updateDynamicBand (int bandIndex);

    class MeterSourceButton;

    /** The panel: the faceplate photograph, the widgets on it and the room light over them. */
    class Faceplate : public juce::Component
    {
    public:
        explicit Faceplate (juce::Image backgroundImage);

        void paint (juce::Graphics& g) override;
        void paintOverChildren (juce::Graphics& g) override;

        /** The photograph on the ground colour, over the whole faceplate. */
        void paintBackground (juce::Graphics& g) const;

        std::function<void (juce::Graphics&)> underlay;
        std::function<void (juce::Graphics&)> overlay;

    private:
        void paintRoomLight (juce::Graphics& g) const;

        juce::Image background;
        // The photograph and the room light change only with the window's size: painted once each.
        PixelCache backgroundPixels { true };
        PixelCache roomLightPixels { false };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Faceplate)
    };

private:
    void addKnobs();
    void addDynamicBands();
    void showDynamicMenu (int bandIndex);
    void paintThresholdReadout (juce::Graphics& g);
    void addInButtons();
    void addLeverSwitches();
    void addReductionRings();
    void paintReductionRings (juce::Graphics& g);
    void lightPanelFromMasterBypass();
    float panelLightTarget() const;
    void updatePanelLight();
    void shareLightWithLamps();
    bool isAtRest();
    void tickClosely();
    void followShowing();
    void setMetersTicking (bool shouldTick);

    DruskStripAudioProcessor& processorRef;
    FaceplateLookAndFeel faceplateLookAndFeel;
    FaceplateLayout layout;
    Faceplate faceplate;
    std::unique_ptr<GainReductionMeter> reductionMeter;
    std::unique_ptr<GainReductionMeter> levelMeter;
    std::unique_ptr<MeterSourceButton> meterSourceButton;
    std::vector<std::unique_ptr<FaceplateKnob>> knobs;
    // Declared after the knobs they bind, so that they go first.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<InButton>> inButtons;
    std::vector<std::unique_ptr<ChromeSwitch>> switches;
    std::atomic<float>* masterBypassValue = nullptr;
    float panelLight = 1.0f;
    // A dynamic band menu this editor opened is on screen.
    bool bandMenuOpen = false;
    std::array<DynamicBand, 4> dynamicBands;
    std::array<ReductionRing, 2> rings;
    std::array<PixelCache, 4> dynamicBandTracks { PixelCache (true), PixelCache (true), PixelCache (true), PixelCache (true) };
    // Declared after the widgets they bind, so that they go first.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    PrintedLegend legend;
    HoverTip tooltipWindow;
    UpdateNotice updateNotice;
    brannoval::presets::PresetBar presetBar;
    // The editor's tick, and the watch that stops it and the meters' ticks while the editor is not
    // showing and starts them again when it shows. Both go with the display's frames.
    FrameTicker ticker { *this, [this]
                         { timerCallback(); } };
    FrameTicker showingWatch { *this, [this]
                               { followShowing(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DruskStripAudioProcessorEditor)
};
