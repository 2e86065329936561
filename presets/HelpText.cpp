/*
 * Turns tips and sections into positioned blocks, then draws them. layOut does all the placing: it
 * keeps a running height per column, adds a block for each heading and tip, and ends by resizing
 * the component to the taller column. paint only reads those blocks, so until layOut has run there
 * is nothing to draw. A changed width needs a new layOut, since block bounds and line breaks
 * depend on it.
 */
#include "presets/HelpText.h"

namespace brannoval::presets
{

namespace
{
    const juce::Colour headingColour { 0xff8c642d };
    const juce::Colour headingRuleColour { 0xff3c2d1c };
    const juce::Colour tipTitleColour { 0xffeba73a };
    const juce::Colour tipTextColour { 0xffecd6aa };

    constexpr float columnGap = 36.0f;
    constexpr float headingHeight = 26.0f;
    // Five more than the heading's height, which leaves that much space between its rule and the
    // first tip.
    constexpr float headingAdvance = 31.0f;
    constexpr float tipGap = 9.0f;
    constexpr float gapAfterShortcuts = 18.0f;
    constexpr float gapAfterSection = 14.0f;
    constexpr float tipPointHeight = 15.5f;
    constexpr float tipLineSpacing = 3.0f;
} // namespace

PresetBar::HelpText::HelpText (std::vector<Tip> shortcutTips, std::vector<Section> helpSections, juce::Typeface::Ptr textTypeface) :
    tips (std::move (shortcutTips)),
    sections (std::move (helpSections)),
    typeface (std::move (textTypeface))
{
}

PresetBar::HelpText::~HelpText() = default;

juce::Font PresetBar::HelpText::font (float pointHeight, float kerning) const
{
    auto result = juce::Font (typeface).withPointHeight (pointHeight);
    result.setExtraKerningFactor (kerning);
    return result;
}

void PresetBar::HelpText::layOut (int width)
{
    blocks.clear();

    const auto columnWidth = (static_cast<float> (width) - columnGap) * 0.5f;
    // At a width of 836 each column is 400 wide, the left at 0 and the right at 436.
    const float columnX[] { 0.0f, columnWidth + columnGap };
    float columnY[] { 0.0f, 0.0f };

    const auto addHeading = [&] (int column, const juce::String& text)
    {
        blocks.push_back ({ { columnX[column], columnY[column], columnWidth, headingHeight }, text, {}, true });
        columnY[column] += headingAdvance;
    };

    const auto addTip = [&] (int column, const Tip& tip)
    {
        juce::AttributedString body;
        body.append (tip.title + "   ", font (tipPointHeight, 0.04f), tipTitleColour);
        body.append (tip.text, font (tipPointHeight, 0.0f), tipTextColour);
        body.setLineSpacing (tipLineSpacing);

        juce::TextLayout textLayout;
        textLayout.createLayout (body, columnWidth);
        // Measured at the width paint passes to createLayout again, so the wrapped lines fit the
        // height reserved here.
        const auto height = textLayout.getHeight();

        blocks.push_back ({ { columnX[column], columnY[column], columnWidth, height }, {}, std::move (body), false });
        columnY[column] += height + tipGap;
    };

    // The shortcuts alternate between the columns under one heading as wide as the left column.
    addHeading (0, "SHORTCUTS");
    // The tips of both columns start at 31, level with each other below the single heading.
    columnY[1] = columnY[0];

    for (size_t i = 0; i < tips.size(); ++i)
        addTip (i % 2 == 0 ? 0 : 1, tips[i]);

    columnY[0] = columnY[1] = juce::jmax (columnY[0], columnY[1]) + gapAfterShortcuts;

    // Each section goes whole into the shorter column, so the columns end close together.
    for (const auto& section : sections)
    {
        // A tie goes left, and so does the first section, both heights having just been made
        // equal.
        const auto column = columnY[1] < columnY[0] ? 1 : 0;
        addHeading (column, section.heading.toUpperCase());

        for (const auto& tip : section.tips)
            addTip (column, tip);

        columnY[column] += gapAfterSection;
    }

    // The gap after the last entry stays in the height as a bottom margin.
    setSize (width, juce::roundToInt (juce::jmax (columnY[0], columnY[1])));
}

void PresetBar::HelpText::paint (juce::Graphics& g)
{
    for (const auto& block : blocks)
    {
        if (block.isHeading)
        {
            g.setFont (font (14.0f, 0.3f));
            g.setColour (headingColour);
            g.drawText (block.heading, block.bounds, juce::Justification::centredLeft, true);

            g.setColour (headingRuleColour);
            // The rule takes the last unit inside the heading's bounds, so it needs no space of
            // its own.
            g.fillRect (block.bounds.getX(), block.bounds.getBottom() - 1.0f, block.bounds.getWidth(), 1.0f);
        }
        // Only the paragraphs in view are laid out, so scrolling stays cheap.
        else if (block.body.getText().isNotEmpty() && g.clipRegionIntersects (block.bounds.getSmallestIntegerContainer()))
        {
            juce::TextLayout textLayout;
            textLayout.createLayout (block.body, block.bounds.getWidth());
            textLayout.draw (g, block.bounds);
        }
    }
}

} // namespace brannoval::presets
