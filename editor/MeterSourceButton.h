#pragma once

#include "editor/InButton.h"
#include "editor/PluginEditor.h"

/** The small control between the two needle meters that chooses whether the output meter shows the
    chain's output (OUT) or its input (IN); its lamp toggles the choice. */
class DruskStripAudioProcessorEditor::MeterSourceButton : public juce::Component,
                                                          public juce::SettableTooltipClient
{
public:
    explicit MeterSourceButton (DruskStripAudioProcessor& processorToControl);
    ~MeterSourceButton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Lights the lamp for the current source, also when it was set elsewhere (a restored state). */
    void followSource();

    /** Where the control goes: the gap between the two meter windows. */
    static juce::Rectangle<int> boundsBetween (const FaceplateLayout::Meter& reductionMeterRecord,
                                               const FaceplateLayout::Meter& outputMeterRecord);

private:
    bool showsInput() const noexcept;
    void toggleSource();

    DruskStripAudioProcessor& processor;

public:
    /** The lamp: lit while the output meter shows the input. */
    InButton innerButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterSourceButton)
};
