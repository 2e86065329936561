#include "editor/FaceplateWidgets.h"

#include "editor/FaceplateResources.h"

namespace
{
// Text sizes in design units. The smallest window shows a unit as 0.75 pixels: these give capitals
// and digits of at least 7 pixels there, and a printed look at the larger sizes.
constexpr float popupTextHeight = 19.0f;
constexpr float menuTextHeight = 22.0f;
constexpr float alertTitleHeight = 21.0f;
constexpr float alertMessageHeight = 20.0f;
constexpr float alertButtonTextHeight = 20.0f;
constexpr int alertButtonHeight = 34;

// The alert window lays its text out beside a column of this width whenever it has an icon.
constexpr int alertIconColumnWidth = 80;
const juce::Rectangle<float> alertIconArea { 18.0f, 22.0f, 44.0f, 44.0f };
constexpr float alertCornerSize = 4.0f;

void setPaletteColours (juce::LookAndFeel& lookAndFeel)
{
    using namespace faceplatePalette;

    const std::pair<int, juce::Colour> colours[] = {
        // The slider's value popup is a bubble that takes its text colour from the tooltip colours,
        // so these three settings style the popup and the tooltips alike.
        { juce::BubbleComponent::backgroundColourId, popupBackground.withAlpha (static_cast<juce::uint8> (0xf0)) },
        { juce::BubbleComponent::outlineColourId, legendColour },
        { juce::TooltipWindow::textColourId, selectedLegendColour },

        { juce::PopupMenu::backgroundColourId, popupBackground },
        { juce::PopupMenu::textColourId, legendColour },
        { juce::PopupMenu::headerTextColourId, selectedLegendColour },
        { juce::PopupMenu::highlightedBackgroundColourId, legendColour.withAlpha (0.25f) },
        { juce::PopupMenu::highlightedTextColourId, selectedLegendColour },

        { juce::AlertWindow::backgroundColourId, popupBackground },
        { juce::AlertWindow::textColourId, legendColour },
        { juce::AlertWindow::outlineColourId, buttonBorder },

        // The alert's buttons, and the outline the alert gives its text fields.
        { juce::TextButton::buttonColourId, popupBackground },
        { juce::TextButton::buttonOnColourId, legendColour },
        { juce::TextButton::textColourOffId, legendColour },
        { juce::TextButton::textColourOnId, selectedLegendColour },
        { juce::ComboBox::outlineColourId, buttonBorder },

        { juce::TextEditor::backgroundColourId, popupBackground.darker (0.6f) },
        { juce::TextEditor::textColourId, selectedLegendColour },
        { juce::TextEditor::highlightColourId, legendColour.withAlpha (0.4f) },
        { juce::TextEditor::highlightedTextColourId, selectedLegendColour },
        { juce::TextEditor::outlineColourId, buttonBorder },
        { juce::TextEditor::focusedOutlineColourId, legendColour },
        { juce::CaretComponent::caretColourId, selectedLegendColour },
    };

    for (const auto& [colourId, colour] : colours)
        lookAndFeel.setColour (colourId, colour);
}
} // namespace

FaceplateLookAndFeel::FaceplateLookAndFeel() :
    typeface (faceplateResources::makeTypeface())
{
    setPaletteColours (*this);
}

FaceplateLookAndFeel::~FaceplateLookAndFeel()
{
    // An alert can outlive the editor that opened it; it then falls back to the framework's look.
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && &window->getLookAndFeel() == this)
            window->setLookAndFeel (nullptr);
}

juce::Font FaceplateLookAndFeel::font (float height) const
{
    return juce::Font (typeface).withHeight (height);
}

juce::Font FaceplateLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return font (popupTextHeight);
}

int FaceplateLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::above;
}

juce::Font FaceplateLookAndFeel::getPopupMenuFont()
{
    // The framework draws an item's text a little smaller than this, to fit the row it makes for it.
    return font (menuTextHeight);
}

void FaceplateLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (faceplatePalette::buttonBorder);
    g.drawRect (0, 0, width, height);
}

void FaceplateLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    // The typeface is bold already; asking the font for bold would lose the embedded face.
    g.setFont (getPopupMenuFont());
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16, juce::roundToInt (static_cast<float> (area.getHeight()) * 0.8f),
                      juce::Justification::bottomLeft, 1);
}

juce::AlertWindow* FaceplateLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                            const juce::String& button1, const juce::String& button2, const juce::String& button3,
                                                            juce::MessageBoxIconType iconType, int numButtons, juce::Component* associatedComponent)
{
    auto* window = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons, associatedComponent);

    // The framework builds the window in its own look; it is laid out again in this one.
    window->setLookAndFeel (this);

    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->changeWidthToFitText (getAlertWindowButtonHeight());

    window->sendLookAndFeelChange();
    return window;
}

void FaceplateLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds().toFloat();
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, alertCornerSize);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), alertCornerSize, 1.0f);

    auto iconSpace = 0;

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        drawAlertIcon (g, alert.getAlertType());
        iconSpace = alertIconColumnWidth;
    }

    const juce::Rectangle<int> textBounds (1 + iconSpace, 30, alert.getWidth() - 2, alert.getHeight() - 2 - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

void FaceplateLookAndFeel::drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType iconType) const
{
    const auto warning = iconType == juce::MessageBoxIconType::WarningIcon;
    const auto area = alertIconArea;
    juce::Path icon;

    if (warning)
    {
        icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
        icon = icon.createPathWithRoundedCorners (3.0f);
    }
    else
    {
        icon.addEllipse (area);
    }

    // The sign is cut out of the shape, so the window's ground shows through it.
    const auto signArea = warning ? area.withTrimmedTop (area.getHeight() * 0.3f) : area;
    const auto* sign = warning ? "!" : "?";

    if (iconType == juce::MessageBoxIconType::InfoIcon)
        sign = "i";

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font (signArea.getHeight() * (warning ? 0.85f : 0.7f)), sign, signArea.getX(), signArea.getY(),
                          signArea.getWidth(), signArea.getHeight(), juce::Justification::centred, 1);
    glyphs.createPath (icon);
    icon.setUsingNonZeroWinding (false);

    g.setColour (faceplatePalette::legendColour);
    g.fillPath (icon);
}

juce::Font FaceplateLookAndFeel::getAlertWindowTitleFont()
{
    return font (alertTitleHeight);
}

juce::Font FaceplateLookAndFeel::getAlertWindowMessageFont()
{
    // Also the font of the alert's text fields.
    return font (alertMessageHeight);
}

juce::Font FaceplateLookAndFeel::getAlertWindowFont()
{
    return font (14.0f);
}

int FaceplateLookAndFeel::getAlertWindowButtonHeight()
{
    return alertButtonHeight;
}

juce::Font FaceplateLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return font (juce::jmin (alertButtonTextHeight, static_cast<float> (buttonHeight) * 0.6f));
}

void FaceplateLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.fillAll (editor.findColour (juce::TextEditor::backgroundColourId));
}

void FaceplateLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A box on every side, so the field reads as a place to type.
    if (! editor.isEnabled())
        return;

    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, focused ? 2 : 1);
}

PrintedLegend::PrintedLegend (juce::String legendText, juce::Typeface::Ptr legendTypeface) :
    text (std::move (legendText)), typeface (std::move (legendTypeface))
{
    setInterceptsMouseClicks (false, false);
}

PrintedLegend::~PrintedLegend() = default;

void PrintedLegend::paint (juce::Graphics& g)
{
    auto font = juce::Font (typeface).withPointHeight (14.0f);
    font.setExtraKerningFactor (0.28f);

    g.setColour (juce::Colour (0xffe8a83f));
    g.setFont (font);
    g.drawText (text, getLocalBounds(), juce::Justification::centredLeft, false);
}
