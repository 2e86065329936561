#include "editor/KnobValuePopup.h"

KnobValuePopup::KnobValuePopup()
{
    setAlwaysOnTop (true);
    // The pointer over the bubble is still over the knob beneath it.
    setInterceptsMouseClicks (false, false);
}

KnobValuePopup::~KnobValuePopup() = default;

void KnobValuePopup::show (juce::Slider& knob, const juce::String& newText, int hideAfterMs)
{
    auto* parent = knob.getParentComponent();

    if (parent == nullptr)
        return;

    // A resting pointer's every movement shows the popup again: it is placed and painted only when
    // it is not on screen yet or its text has changed.
    if (! isVisible() || getParentComponent() != parent || newText != text)
    {
        if (getParentComponent() != parent)
            parent->addChildComponent (*this);

        text = newText;
        placeAbove (knob);
        setVisible (true);
    }

    if (hideAfterMs > 0)
        startTimer (hideAfterMs);
    else
        stopTimer();
}

void KnobValuePopup::update (juce::Slider& knob, const juce::String& newText)
{
    if (! isVisible() || newText == text)
        return;

    text = newText;
    placeAbove (knob);
}

void KnobValuePopup::hide()
{
    stopTimer();
    setVisible (false);
}

void KnobValuePopup::placeAbove (juce::Slider& knob)
{
    auto& knobLook = knob.getLookAndFeel();
    font = knobLook.getSliderPopupFont (knob);
    setAllowedPlacement (knobLook.getSliderPopupPlacement (knob));
    setPosition (&knob);
    repaint();
}

void KnobValuePopup::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, { width, height }, juce::Justification::centred, 1);
}

void KnobValuePopup::getContentSize (int& width, int& height)
{
    width = font.getStringWidth (text) + 18;
    height = static_cast<int> (font.getHeight() * 1.6f);
}

void KnobValuePopup::timerCallback()
{
    hide();
}
