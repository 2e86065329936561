#include "editor/FaceplateWidgets.h"

#include "editor/FaceplateResources.h"

FaceplateLookAndFeel::FaceplateLookAndFeel() :
    typeface (faceplateResources::makeTypeface())
{
    // The slider's value popup is a bubble that takes its text colour from the tooltip colours, so
    // these three settings style the popup and the tooltips alike.
    setColour (juce::BubbleComponent::backgroundColourId, faceplatePalette::popupBackground.withAlpha (static_cast<juce::uint8> (0xf0)));
    setColour (juce::BubbleComponent::outlineColourId, faceplatePalette::legendColour);
    setColour (juce::TooltipWindow::textColourId, faceplatePalette::selectedLegendColour);
}

FaceplateLookAndFeel::~FaceplateLookAndFeel() = default;

juce::Font FaceplateLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return juce::Font (typeface).withHeight (15.0f);
}

int FaceplateLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::above;
}

PrintedLegend::PrintedLegend (juce::String legendText, juce::Typeface::Ptr legendTypeface) :
    text (std::move (legendText)), typeface (std::move (legendTypeface))
{
    setInterceptsMouseClicks (false, false);
}

PrintedLegend::~PrintedLegend() = default;

void PrintedLegend::paint (juce::Graphics& g)
{
    auto font = juce::Font (typeface).withPointHeight (12.0f);
    font.setExtraKerningFactor (0.28f);

    g.setColour (juce::Colour (0xffe8a83f));
    g.setFont (font);
    g.drawText (text, getLocalBounds(), juce::Justification::centredLeft, false);
}
