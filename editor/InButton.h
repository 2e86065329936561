#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The square lit push button of the faceplate: its face glows blue while it is on, dimmed with the
    panel light. */
class InButton : public juce::ToggleButton
{
public:
    InButton();
    ~InButton() override;

    /** Places the button on its parent around a lit face given in the parent's coordinates, with
        room around the face for the glow. */
    void placeAround (juce::Rectangle<float> faceInParent);

    bool hitTest (int x, int y) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The lit face, in the button's own coordinates. */
    juce::Rectangle<float> lampFace;

    /** Panel illumination, 0..1. The button does not watch it: whoever changes it repaints the button. */
    float light = 1.0f;

private:
    void paintGlow (juce::Graphics& g, float litLevel, float unit) const;
    void paintBodyShading (juce::Graphics& g, juce::Rectangle<float> body, float unit) const;
    void paintLitFace (juce::Graphics& g, juce::Rectangle<float> body, float litLevel, float unit) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InButton)
};
