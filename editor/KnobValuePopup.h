#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The bubble above a knob that names the value the knob sets and points at. The slider's own popup
    can only print the slider's value; a dynamic band's knob sets and points at its threshold. */
class KnobValuePopup : public juce::BubbleComponent, private juce::Timer
{
public:
    KnobValuePopup();
    ~KnobValuePopup() override;

    /** Shows the text above the knob, on the knob's parent, until `hide` or, when `hideAfterMs` is
        positive, until that long has passed without another `show`. */
    void show (juce::Slider& knob, const juce::String& newText, int hideAfterMs);

    /** Takes a new text while shown; nothing when hidden. */
    void update (juce::Slider& knob, const juce::String& newText);

    void hide();

    const juce::String& getText() const noexcept { return text; }

    void paintContent (juce::Graphics& g, int width, int height) override;
    void getContentSize (int& width, int& height) override;

private:
    void timerCallback() override;
    void placeAbove (juce::Slider& knob);

    juce::Font font;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobValuePopup)
};
