#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The faceplate's printed colours, shared by its widgets. */
namespace faceplatePalette
{
inline const juce::Colour popupBackground { 0xff1c262e };
inline const juce::Colour legendColour { 0xffeba73a };
inline const juce::Colour selectedLegendColour { 0xffffd48a };
inline const juce::Colour buttonBorder { 0xffaeb4bd };
} // namespace faceplatePalette

/** The editor's look: the value popup, the tooltips, the pop-up menus and the alert windows in the
    faceplate's printed colours and typeface. */
class FaceplateLookAndFeel : public juce::LookAndFeel_V4
{
public:
    FaceplateLookAndFeel();
    ~FaceplateLookAndFeel() override;

    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    juce::Font getPopupMenuFont() override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2, const juce::String& button3,
                                          juce::MessageBoxIconType iconType, int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

private:
    juce::Font font (float height) const;
    void drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType iconType) const;

    juce::Typeface::Ptr typeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceplateLookAndFeel)
};

/** A line of text that looks printed on the panel; clicks pass through to the faceplate. */
class PrintedLegend : public juce::Component
{
public:
    PrintedLegend (juce::String text, juce::Typeface::Ptr typeface);
    ~PrintedLegend() override;

    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    juce::Typeface::Ptr typeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrintedLegend)
};

namespace faceplateMaths
{
/** An opacity 0..1 as a colour's alpha byte, clamped, rounded to the nearest step. */
inline juce::uint8 alphaByte (float alpha) noexcept
{
    if (alpha <= 0.0f)
        return 0;

    if (alpha >= 1.0f)
        return 255;

    return static_cast<juce::uint8> (juce::roundToInt (alpha * 255.0f));
}
} // namespace faceplateMaths
