#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The chrome lever switch of the faceplate, drawn from a filmstrip photograph and animated between its
    two positions; a click or a drag along its slot flips it. */
class ChromeSwitch : public juce::ToggleButton,
                     private juce::Timer
{
public:
    ChromeSwitch();
    ~ChromeSwitch() override;

    /** Places the switch on its parent around its slot, given in the parent's coordinates, and picks the
        horizontal or vertical filmstrip from the slot's shape. */
    void placeAround (juce::Rectangle<float> slotInParent);

    /** Puts the lever at rest at the end that matches the toggle state, without animating. */
    void settleLever();

    /** The drawn lever position: -1 off (up or left), +1 on (down or right). */
    float getLeverPosition() const noexcept { return leverPosition; }

    /** One animation step: the lever moves a quarter of the way from one end to the other toward the
        toggle state, and the switch repaints while it moves. */
    void advanceLever();

    /** The filmstrip frame that a paint shows now. */
    int currentFrameIndex() const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;

private:
    void timerCallback() override;
    float leverTarget() const { return getToggleState() ? 1.0f : -1.0f; }
    bool leverAtRest() const;

    bool isHorizontal() const noexcept { return slotArea.getWidth() > slotArea.getHeight(); }

    juce::Rectangle<float> slotArea;
    juce::Image filmstrip;
    float leverPosition = -1.0f;
    bool dragged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChromeSwitch)
};
