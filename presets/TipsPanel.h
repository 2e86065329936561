#pragma once

#include "presets/HelpText.h"
#include "presets/PresetBar.h"

#include <vector>

namespace brannoval::presets
{

/** The help overlay: dims the whole editor and shows a card titled "HELP" with the help text
    scrolling inside it; a click beside the card or on its cross, or Escape, closes it. */
class PresetBar::TipsPanel : public juce::Component
{
public:
    TipsPanel (const std::vector<Tip>& shortcutTips, const std::vector<Section>& helpSections, juce::Typeface::Ptr panelTypeface);
    ~TipsPanel() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** Hides the panel now and takes it off its parent on the message loop's next turn, so it can
        close itself from its own mouse and key handlers. */
    void close();

    HelpText& getHelpText() noexcept { return helpText; }
    juce::Viewport& getViewport() noexcept { return viewport; }

private:
    juce::Rectangle<float> cardBounds() const;

    HelpText helpText;
    juce::Viewport viewport;
    juce::Typeface::Ptr typeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TipsPanel)
};

} // namespace brannoval::presets
