#include "editor/FaceplateHelp.h"
#include "editor/FaceplateResources.h"
#include "editor/PluginEditor.h"
#include "engine/processor/PluginProcessor.h"
#include "presets/TipsPanel.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using brannoval::presets::PresetBar;
using namespace guiTests;

constexpr int designWidth = 1600;
constexpr int designHeight = 774;

/** Stands in for the editor: a white ground, so the overlay's dimming can be measured. */
class WhiteGround : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

bool near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

/** The overlay as the bar opens it over the editor's design area, with the editor's texts. */
class HelpOverlay : public testing::Test
{
protected:
    HelpOverlay()
    {
        auto tips = PresetBar (processor.presetManager, faceplateResources::makeTypeface()).tips;
        for (const auto& tip : faceplateHelp::productTips())
            tips.push_back (tip);

        panel = std::make_unique<PresetBar::TipsPanel> (tips, faceplateHelp::sections(), faceplateResources::makeTypeface());
        ground.setBounds (0, 0, designWidth, designHeight);
        panel->setBounds (0, 0, designWidth, designHeight);
        ground.addAndMakeVisible (*panel);
    }

    const std::vector<PresetBar::HelpText::Block>& blocks() { return panel->getHelpText().getBlocks(); }

    juce::Colour pixelAt (int x, int y)
    {
        return ground.createComponentSnapshot (ground.getLocalBounds()).getPixelAt (x, y);
    }

    DruskStripAudioProcessor processor;
    WhiteGround ground;
    std::unique_ptr<PresetBar::TipsPanel> panel;
};

TEST_F (HelpOverlay, FillsTheCardWithATwoColumnTextNarrowerThanItsViewport)
{
    EXPECT_EQ (panel->getName(), "Help");
    EXPECT_TRUE (panel->getWantsKeyboardFocus());
    EXPECT_EQ (panel->getViewport().getBounds(), juce::Rectangle<int> (70, 86, 1460, 636));
    EXPECT_EQ (panel->getHelpText().getWidth(), 1448);
    EXPECT_EQ (panel->getViewport().getViewedComponent(), &panel->getHelpText());

    // The shortcut heading spans one column; the twelve tips alternate left and right below it.
    ASSERT_GE (blocks().size(), 13u);
    EXPECT_TRUE (blocks()[0].isHeading);
    EXPECT_EQ (blocks()[0].heading, "SHORTCUTS");
    EXPECT_EQ (blocks()[0].bounds, juce::Rectangle<float> (0.0f, 0.0f, 706.0f, 26.0f));

    for (size_t i = 0; i < 12; ++i)
    {
        const auto& tip = blocks()[1 + i];
        EXPECT_FALSE (tip.isHeading);
        EXPECT_FLOAT_EQ (tip.bounds.getX(), i % 2 == 0 ? 0.0f : 742.0f) << "tip " << i;
        EXPECT_FLOAT_EQ (tip.bounds.getWidth(), 706.0f);
    }

    EXPECT_TRUE (blocks()[1].body.getText().startsWith ("Drag up or right   Turns a knob"));
    EXPECT_FLOAT_EQ (blocks()[1].bounds.getY(), 31.0f);
    EXPECT_FLOAT_EQ (blocks()[2].bounds.getY(), 31.0f);
    EXPECT_TRUE (blocks()[7].body.getText().startsWith ("Ctrl-click an EQ GAIN knob   "));
    EXPECT_TRUE (blocks()[8].body.getText().startsWith ("Alt-drag or Ctrl+Shift-drag a THRESH knob   "));
}

TEST_F (HelpOverlay, NamesCtrlShiftBesideEveryAltGesture)
{
    // Most Linux window managers take Alt-clicks and Alt-drags for themselves.
    int altGestures = 0;

    for (const auto& block : blocks())
    {
        const auto text = block.body.getText();

        if (text.contains ("Alt-"))
        {
            ++altGestures;
            EXPECT_TRUE (text.contains ("Ctrl+Shift-")) << text;
        }
    }

    EXPECT_EQ (altGestures, 2);
}

TEST_F (HelpOverlay, ShowsEverySectionUnderAnUpperCaseHeadingWithAllItsTips)
{
    juce::StringArray headings;
    size_t sectionTips = 0;

    for (size_t i = 13; i < blocks().size(); ++i)
    {
        if (blocks()[i].isHeading)
            headings.add (blocks()[i].heading);
        else
            ++sectionTips;
    }

    EXPECT_EQ (headings.joinIntoString (","), "INPUT,EQ,COMPRESSOR,TRANSIENT,TAPE,OUTPUT");
    EXPECT_EQ (sectionTips, 3u + 4u + 6u + 3u + 5u + 4u);

    // Every block lies inside the text, and the text ends with its lowest block's gap.
    for (const auto& block : blocks())
    {
        EXPECT_GE (block.bounds.getX(), 0.0f);
        EXPECT_LE (block.bounds.getRight(), 1448.0f + 0.01f);
        EXPECT_LT (block.bounds.getBottom(), static_cast<float> (panel->getHelpText().getHeight()));
    }
}

TEST (HelpTextLayout, PutsEachSectionInTheShorterColumnAndTheLeftOneOnATie)
{
    // Sections of equal one-line tips make the column heights easy to follow.
    const PresetBar::Tip line { "A", "b" };
    const std::vector<PresetBar::Section> sections { { "one", { line } },               // tie: left
                                                     { "two", { line } },               // right is shorter
                                                     { "three", { line, line, line } }, // tie again: left
                                                     { "four", { line } },              // right
                                                     { "five", { line } } };            // right is still shorter
    PresetBar::HelpText text ({}, sections, faceplateResources::makeTypeface());
    text.layOut (1036); // columns of 500 units, the right one at 536

    std::vector<std::pair<juce::String, float>> headingColumns;
    for (const auto& block : text.getBlocks())
        if (block.isHeading)
            headingColumns.emplace_back (block.heading, block.bounds.getX());

    const std::vector<std::pair<juce::String, float>> expected { { "SHORTCUTS", 0.0f }, { "ONE", 0.0f }, { "TWO", 536.0f }, { "THREE", 0.0f }, { "FOUR", 536.0f }, { "FIVE", 536.0f } };
    EXPECT_EQ (headingColumns, expected);

    // No shortcuts: both columns start 31 + 18 units down.
    EXPECT_FLOAT_EQ (text.getBlocks()[1].bounds.getY(), 49.0f);
    EXPECT_FLOAT_EQ (text.getBlocks()[3].bounds.getY(), 49.0f);
    EXPECT_EQ (text.getWidth(), 1036);
}

TEST_F (HelpOverlay, DimsTheEditorAroundADarkCardWithItsTitleCrossAndRules)
{
    const auto snapshot = ground.createComponentSnapshot (ground.getLocalBounds());

    // White under black at alpha 0x99.
    EXPECT_TRUE (near (snapshot.getPixelAt (10, 10), juce::Colour (0xff666666)));
    EXPECT_TRUE (near (snapshot.getPixelAt (1580, 760), juce::Colour (0xff666666)));
    // The card, beside the text.
    EXPECT_TRUE (near (snapshot.getPixelAt (50, 400), juce::Colour (0xff0e0a0c)));
    // Its outline along the top edge.
    EXPECT_TRUE (near (snapshot.getPixelAt (800, 30), juce::Colour (0xff8c642d), 40));
    // The middle of the close cross, where its two lines meet.
    EXPECT_TRUE (near (snapshot.getPixelAt (1524, 60), juce::Colour (0xffeba73a), 40));

    // The rule under "SHORTCUTS" ends with the left column.
    const auto ruleY = 86 + 25;
    EXPECT_TRUE (near (snapshot.getPixelAt (70 + 400, ruleY), juce::Colour (0xff3c2d1c)));
    EXPECT_TRUE (near (snapshot.getPixelAt (70 + 720, ruleY), juce::Colour (0xff0e0a0c)));

    // Some title pixels in the title's colour.
    auto titlePixels = 0;
    for (int y = 46; y < 74; ++y)
        for (int x = 70; x < 130; ++x)
            titlePixels += near (snapshot.getPixelAt (x, y), juce::Colour (0xffeba73a), 30) ? 1 : 0;
    EXPECT_GT (titlePixels, 20);
}

TEST_F (HelpOverlay, ClosesOnAReleaseBesideTheCardOrOnTheCrossOnly)
{
    struct Case
    {
        const char* where;
        juce::Point<float> position;
        bool closes;
    };

    // The card spans x 40..1560 and y 30..744; the cross's hit area x 1510..1538, y 46..74.
    const Case cases[] {
        { "dimmed corner", { 5.0f, 5.0f }, true },
        { "just left of the card", { 39.9f, 300.0f }, true },
        { "just below the card", { 800.0f, 744.0f }, true },
        { "empty card beside the text", { 50.0f, 400.0f }, false },
        { "card under the title", { 300.0f, 60.0f }, false },
        { "cross", { 1524.0f, 60.0f }, true },
        { "cross hit area, top left", { 1510.0f, 46.0f }, true },
        { "cross hit area, bottom right", { 1537.9f, 73.9f }, true },
        { "left of the cross hit area", { 1509.9f, 60.0f }, false },
        { "right of the cross hit area", { 1538.0f, 60.0f }, false },
        { "below the cross hit area", { 1524.0f, 74.0f }, false },
    };

    for (const auto& c : cases)
    {
        panel->setVisible (true);
        ground.addAndMakeVisible (*panel);

        click (*panel, c.position);
        EXPECT_EQ (! panel->isVisible(), c.closes) << c.where;
        pumpMessages();
        EXPECT_EQ (panel->getParentComponent() == nullptr, c.closes) << c.where;
    }
}

TEST_F (HelpOverlay, IgnoresClicksOnItsText)
{
    auto& text = panel->getHelpText();
    click (text, { 300.0f, 50.0f });
    pumpMessages();

    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getParentComponent(), &ground);
}

TEST_F (HelpOverlay, EscapeAloneClosesItAndOtherKeysPassOn)
{
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool used;
    };

    const Case cases[] {
        { "Shift-Escape", { juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0 }, false },
        { "Ctrl-Escape", { juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0 }, false },
        { "Alt-Escape", { juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0 }, false },
        { "a letter", { 'h', {}, 'h' }, false },
        { "Return", juce::KeyPress (juce::KeyPress::returnKey), false },
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (panel->keyPressed (c.key), c.used) << c.name;
        EXPECT_EQ (panel->isVisible(), ! c.used) << c.name;
    }

    pumpMessages();
    EXPECT_EQ (panel->getParentComponent(), nullptr);
}

TEST_F (HelpOverlay, ADeletedPanelIsSkippedByItsPendingRemoval)
{
    panel->close();
    panel.reset();
    pumpMessages();

    EXPECT_EQ (ground.getNumChildComponents(), 0);
}

TEST_F (HelpOverlay, ScrollsVerticallyOnlyWhenTheTextIsTallerThanTheCard)
{
    auto& viewport = panel->getViewport();
    EXPECT_FALSE (viewport.isHorizontalScrollBarShown());
    EXPECT_EQ (viewport.getScrollBarThickness(), 8);
    EXPECT_EQ (viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xff8c642d));

    // A short panel: the text no longer fits and the view scrolls; it never scrolls sideways.
    panel->setBounds (0, 0, designWidth, 400);
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (70, 86, 1460, 262));
    EXPECT_TRUE (viewport.canScrollVertically());
    EXPECT_FALSE (viewport.canScrollHorizontally());
    EXPECT_TRUE (viewport.getVerticalScrollBar().isVisible());

    viewport.setViewPosition (0, 200);
    EXPECT_EQ (viewport.getViewPositionY(), 200);
}
TEST (HelpFromTheEditor, TheHelpButtonCoversTheWholeWindowWithTheEditorsTexts)
{
    DruskStripAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
    auto bars = childrenOfType<PresetBar> (*editor);
    ASSERT_EQ (bars.size(), 1u);
    auto& bar = *bars.front();

    const juce::Point<float> helpButton { 1568.0f, 26.0f };
    click (bar, helpButton);

    auto panels = childrenOfType<PresetBar::TipsPanel> (*editor);
    ASSERT_EQ (panels.size(), 1u);
    auto* panel = panels.front();
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getTransform(), bar.getTransform());
    // Rounded outward to whole units, the panel may overhang the window by a pixel, never fall short.
    const auto covered = editor->getLocalArea (panel, panel->getLocalBounds());
    EXPECT_TRUE (covered.contains (editor->getLocalBounds())) << covered.toString();
    EXPECT_LE (covered.getWidth() - editor->getWidth(), 1);
    EXPECT_LE (covered.getHeight() - editor->getHeight(), 1);
    EXPECT_NEAR (panel->getWidth(), designWidth, 1);
    EXPECT_NEAR (panel->getHeight(), designHeight, 1);

    // The bar's six tips and the faceplate's six under SHORTCUTS, then the six sections.
    const auto& shown = panel->getHelpText().getBlocks();
    ASSERT_GT (shown.size(), 14u);
    for (size_t i = 1; i <= 12; ++i)
        EXPECT_FALSE (shown[i].isHeading) << i;
    EXPECT_TRUE (shown[11].body.getText().startsWith ("Click the output meter"));
    EXPECT_EQ (shown[13].heading, "INPUT");
    EXPECT_EQ (std::count_if (shown.begin(), shown.end(), [] (const auto& block)
                              { return block.isHeading; }),
               7);

    // Escape hides it at once and the editor lets go of it on the next turn of the message loop.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel->isVisible());
    pumpMessages();
    EXPECT_TRUE (childrenOfType<PresetBar::TipsPanel> (*editor).empty());

    // Help again opens a fresh overlay; a third click replaces it, so there is only ever one.
    click (bar, helpButton);
    click (bar, helpButton);
    panels = childrenOfType<PresetBar::TipsPanel> (*editor);
    ASSERT_EQ (panels.size(), 1u);
    EXPECT_TRUE (panels.front()->isVisible());
}

TEST (HelpFromTheEditor, TheOverlayFollowsTheWindowWhenTheHostResizesIt)
{
    DruskStripAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
    auto& bar = *childrenOfType<PresetBar> (*editor).front();
    click (bar, { 1568.0f, 26.0f });
    auto* panel = childrenOfType<PresetBar::TipsPanel> (*editor).front();

    for (const auto& size : { juce::Point<int> (1800, 871), juce::Point<int> (1200, 581), juce::Point<int> (2400, 1161) })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);

        EXPECT_EQ (panel->getTransform(), bar.getTransform());
        const auto covered = editor->getLocalArea (panel, panel->getLocalBounds());
        EXPECT_TRUE (covered.contains (editor->getLocalBounds())) << covered.toString();
        EXPECT_LE (covered.getWidth() - editor->getWidth(), 1);
        EXPECT_LE (covered.getHeight() - editor->getHeight(), 1);
        // The card and its text keep their design layout at every size, the panel's rounding aside.
        const auto text = panel->getViewport().getBounds();
        EXPECT_EQ (text.withHeight (636), juce::Rectangle<int> (70, 86, 1460, 636));
        EXPECT_NEAR (text.getHeight(), 636, 1);
    }
}
} // namespace
