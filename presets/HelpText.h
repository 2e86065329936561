#pragma once

#include "presets/PresetBar.h"

#include <vector>

namespace brannoval::presets
{

/** The help overlay's text: the shortcut tips, then one block per faceplate section, laid out in
    two columns inside the overlay's scrolling viewport. */
class PresetBar::HelpText : public juce::Component
{
public:
    /** One laid-out piece of the text: a heading, or a tip's title and text. */
    struct Block
    {
        juce::Rectangle<float> bounds;
        juce::String heading;
        juce::AttributedString body;
        bool isHeading = false;
    };

    HelpText (std::vector<Tip> shortcutTips, std::vector<Section> helpSections, juce::Typeface::Ptr textTypeface);
    ~HelpText() override;

    void paint (juce::Graphics& g) override;

    /** The embedded typeface at a point height, with extra kerning. */
    juce::Font font (float pointHeight, float kerning) const;

    /** Rebuilds the blocks for a content width and takes the height they need. */
    void layOut (int width);

    const std::vector<Block>& getBlocks() const noexcept { return blocks; }

private:
    std::vector<Tip> tips;
    std::vector<Section> sections;
    juce::Typeface::Ptr typeface;
    std::vector<Block> blocks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpText)
};

} // namespace brannoval::presets
