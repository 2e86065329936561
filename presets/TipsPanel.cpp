/*
 * Draws the help card over a dimmed editor and handles the ways of closing it. The constructor
 * puts the help text into a viewport, and resized() fits that viewport inside the card and wraps
 * the text to its width. Painting and click handling both take the card from cardBounds(), so what
 * is drawn and what reacts stay together. A click and Escape both end in close(), which hides the
 * panel first and detaches it later.
 */
#include "presets/TipsPanel.h"

namespace brannoval::presets
{

namespace
{
    // The leading byte is the opacity: 0x99 is 153 of 255, or 60 %, so the editor still shows
    // through.
    const juce::Colour dimmingColour { 0x99000000 };
    const juce::Colour cardColour { 0xff0e0a0c };
    const juce::Colour outlineColour { 0xff8c642d };
    const juce::Colour titleColour { 0xffeba73a };

    constexpr float cardX = 40.0f;
    constexpr float cardY = 30.0f;
    constexpr float cardCornerSize = 8.0f;
    constexpr float outlineThickness = 1.4f;
    // The cross is measured from the card's right edge and so follows the panel's width, while its
    // top is fixed in panel coordinates.
    constexpr float crossFromCardRight = 42.0f;
    constexpr float crossSize = 12.0f;
    constexpr float crossTop = 54.0f;
    constexpr float crossThickness = 1.6f;
    // The cross takes clicks a little beyond its lines: they are thin and easy to miss.
    constexpr float crossHitMargin = 8.0f;

    constexpr int textLeft = 70;
    constexpr int textTop = 86;
    constexpr int textRightInset = 30;
    constexpr int textBottomInset = 22;
    constexpr int scrollBarThickness = 8;
    constexpr int scrollBarRoom = 12;
} // namespace

// The typeface pointer is copied into helpText before it is moved into the last member. Members
// are initialised in the order of their declaration, so declaring typeface ahead of helpText would
// pass on an emptied pointer.
PresetBar::TipsPanel::TipsPanel (const std::vector<Tip>& shortcutTips, const std::vector<Section>& helpSections, juce::Typeface::Ptr panelTypeface) :
    helpText (shortcutTips, helpSections, panelTypeface),
    viewport (juce::String()),
    typeface (std::move (panelTypeface))
{
    setName ("Help");
    setWantsKeyboardFocus (true);

    // The false keeps the viewport from deleting helpText, which is a member of this panel.
    viewport.setViewedComponent (&helpText, false);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, outlineColour);
    addAndMakeVisible (viewport);
}

PresetBar::TipsPanel::~TipsPanel() = default;

juce::Rectangle<float> PresetBar::TipsPanel::cardBounds() const
{
    // An 800 by 600 panel gives a card of 720 by 540 at (40, 30). A panel smaller than the margins
    // gives a size of zero, not a negative one.
    return { cardX, cardY,
             juce::jmax (static_cast<float> (getWidth()) - 2.0f * cardX, 0.0f),
             juce::jmax (static_cast<float> (getHeight()) - 2.0f * cardY, 0.0f) };
}

void PresetBar::TipsPanel::paint (juce::Graphics& g)
{
    const auto card = cardBounds();

    g.fillAll (dimmingColour);

    g.setColour (cardColour);
    g.fillRoundedRectangle (card, cardCornerSize);

    // Inset by half the line so the outline lies inside the card.
    const auto halfLine = outlineThickness * 0.5f;
    g.setColour (outlineColour);
    g.drawRoundedRectangle ({ card.getX() + halfLine, card.getY() + halfLine,
                              juce::jmax (card.getWidth() - outlineThickness, 0.0f),
                              juce::jmax (card.getHeight() - outlineThickness, 0.0f) },
                            cardCornerSize, outlineThickness);

    auto titleFont = juce::Font (typeface).withPointHeight (17.0f);
    titleFont.setExtraKerningFactor (0.32f);
    g.setColour (titleColour);
    g.setFont (titleFont);
    g.drawText ("HELP", juce::Rectangle<float> (70.0f, 46.0f, juce::jmax (card.getWidth() - 60.0f, 0.0f), 28.0f),
                juce::Justification::centredLeft, true);

    const auto crossLeft = card.getRight() - crossFromCardRight;
    // The cross is drawn in the title's colour, which is still set.
    g.drawLine (crossLeft, crossTop, crossLeft + crossSize, crossTop + crossSize, crossThickness);
    g.drawLine (crossLeft + crossSize, crossTop, crossLeft, crossTop + crossSize, crossThickness);
}

void PresetBar::TipsPanel::resized()
{
    const auto cardWidth = juce::jmax (getWidth() - 2 * static_cast<int> (cardX), 0);
    const auto cardBottom = static_cast<int> (cardY) + juce::jmax (getHeight() - 2 * static_cast<int> (cardY), 0);
    // For an 800 by 600 panel the card is 720 wide and ends at 570, so the text area is 720 - 30 -
    // 30 = 660 wide and 570 - 86 - 22 = 462 high.
    const auto textWidth = juce::jmax (cardWidth - textRightInset - (textLeft - static_cast<int> (cardX)), 0);
    const auto textHeight = juce::jmax (juce::jmax (cardBottom - textTop, 0) - textBottomInset, 0);

    viewport.setBounds (textLeft, textTop, textWidth, textHeight);
    // The text is wrapped 12 narrower than the viewport, which leaves room for the scroll bar of 8
    // and a gap of 4.
    helpText.layOut (textWidth - scrollBarRoom);
}

void PresetBar::TipsPanel::mouseUp (const juce::MouseEvent& event)
{
    const auto card = cardBounds();
    const auto position = event.position;

    if (! card.contains (position))
    {
        close();
        return;
    }

    const auto crossLeft = card.getRight() - crossFromCardRight;
    // In a panel 800 wide the cross starts at x = 718, so clicks count from 710 to 738 across and
    // from 46 to 74 down.
    const juce::Rectangle<float> crossHitArea { crossLeft - crossHitMargin, crossTop - crossHitMargin,
                                                crossSize + 2.0f * crossHitMargin, crossSize + 2.0f * crossHitMargin };

    if (crossHitArea.contains (position))
        close();
}

bool PresetBar::TipsPanel::keyPressed (const juce::KeyPress& key)
{
    // Escape with a modifier is not consumed, so it can still reach the parent component.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        close();
        return true;
    }

    return false;
}

void PresetBar::TipsPanel::close()
{
    setVisible (false);

    // The safe pointer covers a panel deleted before the callback runs, and the parent check
    // covers one already detached, as after a second close(). Removing the child does not delete
    // it; the panel stays with its owner.
    juce::MessageManager::callAsync ([panel = juce::Component::SafePointer<TipsPanel> (this)]
                                     {
                                         if (panel != nullptr)
                                             if (auto* parent = panel->getParentComponent())
                                                 parent->removeChildComponent (panel.getComponent()); });
}

} // namespace brannoval::presets
