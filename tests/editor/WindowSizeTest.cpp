/*
 * Checks how the editor chooses, applies, stores and limits its window size. The first test calls
 * the size rule directly, while the others run on a fixture that opens real editors and compares
 * their bounds with the settings file on disk. The settings object is shared by the whole process,
 * so helpers that change the file must also make that object reload before an editor is opened.
 * Sizes come from a layout of 1600 by 774 in which 100 % stands for three quarters, so 100, 125
 * and 150 % give widths of 1200, 1500 and 1800. Picks go through the preset bar's menu callback,
 * free resizes through the corner or the constrainer.
 */
#include "editor/PluginEditor.h"
#include "editor/WindowSize.h"
#include "engine/processor/PluginProcessor.h"
#include "presets/PresetBar.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using brannoval::presets::PresetBar;
using guiTests::findChild;

constexpr float layoutWidth = 1600.0f;

/** Where the settings file belongs: the maker's folder in the (temporary) XDG configuration home. */
juce::File expectedSettingsFile()
{
    // The variable is read on each call and must point to a disposable directory, because the
    // tests delete this file and one test deletes its whole folder.
    return juce::File (juce::String::fromUTF8 (std::getenv ("XDG_CONFIG_HOME"))).getChildFile ("Brannoval DSP/Settings.xml");
}

/** Makes the process-wide settings read the file again, as a fresh process would. */
void reloadSettings()
{
    // Clearing comes first because reloading a missing or unreadable file brings in no values and
    // would leave the old ones in memory. Clearing can also mark the settings as changed, so the
    // last call drops that mark and no later save recreates a file that was just deleted.
    auto& settings = brannoval::window::settings();
    settings.clear();
    settings.reload();
    settings.setNeedsToBeSaved (false);
}

// Parses the file itself instead of asking the settings object, so a value found here has really
// reached the disk. The result is empty when the file is missing, does not parse or has no such
// entry.
juce::String storedSizeText()
{
    if (const auto xml = juce::parseXML (expectedSettingsFile()))
        if (const auto* value = xml->getChildByAttribute ("name", "windowSize"))
            return value->getStringAttribute ("val");

    return {};
}

/** Drags the editor's corner resizer by an offset in pixels, as the user would. */
void dragCorner (juce::AudioProcessorEditor& editor, int dx, int dy)
{
    // Delivered through the component's public face, as the framework delivers them.
    juce::Component* corner = findChild<juce::ResizableCornerComponent> (editor);
    // A failed assertion leaves only this helper; the calling test carries on with the editor
    // unchanged.
    ASSERT_NE (corner, nullptr);

    const juce::Point<float> start { 5.0f, 5.0f };
    guiTests::pressAndRelease (*corner, start, start + juce::Point<float> (static_cast<float> (dx), static_cast<float> (dy)));
}

/** The size the editor opens at without a stored choice, on the display the tests run on. */
juce::Rectangle<int> defaultSize()
{
    // Without a primary display the smaller size is expected, the same result the rule gives for
    // an absent display width.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto roomy = display != nullptr && display->userArea.getWidth() >= 1620;
    return roomy ? juce::Rectangle<int> (1500, 726) : juce::Rectangle<int> (1200, 580);
}

// Starts and ends each test without a settings file, so neither an earlier run nor a neighbouring
// test can decide the size an editor opens at.
class WindowSize : public testing::Test
{
protected:
    WindowSize() { forgetStoredSize(); }
    ~WindowSize() override { forgetStoredSize(); }

    static void forgetStoredSize()
    {
        // The file must go before the reload, which would otherwise read the old size straight
        // back.
        expectedSettingsFile().deleteFile();
        reloadSettings();
    }

    static void writeSettings (const juce::String& text)
    {
        // The text is written as plain UTF-8 without a byte order mark and with bare line feeds,
        // so that a test can later compare the file with the same string.
        ASSERT_TRUE (expectedSettingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (expectedSettingsFile().replaceWithText (text, false, false, "\n"));
        reloadSettings();
    }

    static juce::String settingsWithSize (const juce::String& key, const juce::String& value)
    {
        // Key and value are inserted without escaping, so they must not contain quotes or other
        // XML markup.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"" + key + "\" val=\"" + value + "\"/>\n</PROPERTIES>\n";
    }

    struct OpenEditor
    {
        // The processor is declared before the editor it creates, so it is built first and
        // destroyed last. The editor therefore never outlives its processor.
        DruskStripAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };

        PresetBar& bar()
        {
            auto* found = findChild<PresetBar> (*editor);
            // Throws because an ASSERT macro cannot be used in a function that returns a value;
            // GoogleTest reports the exception as a failure of the running test.
            if (found == nullptr)
                throw std::runtime_error ("the editor has no preset bar");
            return *found;
        }

        /** The ticked entry of the bar's Size menu, or 0 when none is ticked. */
        int tickedSize()
        {
            // The menu is built anew on each call, so the ticks reflect the present state. The
            // iterator also enters submenus, and the percent sign separates sizes from other
            // ticked entries: "150%" is read as 150.
            const auto built = bar().buildMenu();
            for (juce::PopupMenu::MenuItemIterator item (built.menu, true); item.next();)
                if (item.getItem().isTicked && item.getItem().text.endsWithChar ('%'))
                    return item.getItem().text.getIntValue();

            return 0;
        }

        /** Picks an entry such as "125%" from the bar's Size menu, as the user would. */
        void pickSize (int percent)
        {
            // No menu is shown: the callback gets the ID of the first entry whose text matches
            // exactly, just as if it had been chosen.
            auto built = bar().buildMenu();
            for (juce::PopupMenu::MenuItemIterator item (built.menu, true); item.next();)
                if (item.getItem().text == juce::String (percent) + "%")
                    return built.onChosen (item.getItem().itemID);

            throw std::runtime_error ("the Size menu has no " + std::to_string (percent) + "%");
        }
    };
};

TEST (WindowSizeChoice, OpensAtTheStoredChoiceOrBySizeOfTheDisplay)
{
    struct Case
    {
        int stored;
        std::optional<int> displayWidth;
        int expected;
    };

    // A stored 0 means no choice, and a missing width means no display. From 1620 pixels up the
    // default is 125, at 1619 it is 100. An offered size wins even on a display too narrow for it,
    // such as 150 on 800, while 110, -125 and 1250 are treated like no choice.
    const Case cases[] {
        { 0, 1620, 125 },
        { 0, 1619, 100 },
        { 0, std::nullopt, 100 },
        { 0, 3840, 125 },
        { 150, 800, 150 },
        { 100, 3840, 100 },
        { 125, 1000, 125 },
        { 110, 1620, 125 },
        { 110, 1280, 100 },
        { -125, 1280, 100 },
        { 1250, 1280, 100 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (brannoval::window::initialPercent (c.stored, c.displayWidth, layoutWidth), c.expected)
            << "stored " << c.stored << ", display " << c.displayWidth.value_or (-1);
}

// The helpers edit the expected path directly, so the other tests only mean something if the
// settings object uses that same file.
TEST_F (WindowSize, SettingsLiveInTheMakersConfigurationFolder)
{
    EXPECT_EQ (brannoval::window::settings().getFile(), expectedSettingsFile());
}

TEST_F (WindowSize, OpensAtTheStoredSizeAndFallsBackOnAnyOtherFile)
{
    // An absent text means no file at all, unlike an empty string, which creates an empty file. An
    // absent size stands for the default on this display.
    struct Case
    {
        const char* name;
        std::optional<juce::String> fileText;
        std::optional<juce::Rectangle<int>> size;
    };

    // The height follows the layout: 150 % is 1.125 times 774, or 870.75, rounded to 871. The
    // cut-off text ends right after "<VALUE", before the name and value.
    const Case cases[] {
        { "150 %", settingsWithSize ("windowSize", "150"), juce::Rectangle<int> (1800, 871) },
        { "125 %", settingsWithSize ("windowSize", "125"), juce::Rectangle<int> (1500, 726) },
        { "100 %", settingsWithSize ("windowSize", "100"), juce::Rectangle<int> (1200, 580) },
        { "no file", std::nullopt, std::nullopt },
        { "a size not offered", settingsWithSize ("windowSize", "110"), std::nullopt },
        { "not a number", settingsWithSize ("windowSize", "large"), std::nullopt },
        { "key in other letters", settingsWithSize ("WindowSize", "150"), std::nullopt },
        { "other keys only", settingsWithSize ("theme", "dark"), std::nullopt },
        { "empty file", juce::String(), std::nullopt },
        { "not XML", juce::String ("windowSize=150\n\x01\x02garbage"), std::nullopt },
        { "cut off", settingsWithSize ("windowSize", "150").substring (0, 60), std::nullopt },
        { "other root", "<SETTINGS><VALUE name=\"windowSize\" val=\"150\"/></SETTINGS>", std::nullopt },
    };

    for (const auto& c : cases)
    {
        // The fixture resets only once per test, so each row has to clear what the previous one
        // left in the file and in memory.
        forgetStoredSize();
        if (c.fileText.has_value())
            writeSettings (*c.fileText);

        OpenEditor open;
        EXPECT_EQ (open.editor->getBounds().withZeroOrigin(), c.size.value_or (defaultSize())) << c.name;

        // Opening never writes the file: neither the default nor a repair.
        if (c.fileText.has_value())
            EXPECT_EQ (expectedSettingsFile().loadFileAsString(), *c.fileText) << c.name;
        else
            EXPECT_FALSE (expectedSettingsFile().exists()) << c.name;
    }
}

TEST_F (WindowSize, TheSizeMenuTicksTheSizeTheEditorOpenedAt)
{
    writeSettings (settingsWithSize ("windowSize", "150"));
    OpenEditor open;

    EXPECT_EQ (open.tickedSize(), 150);
}

TEST_F (WindowSize, APickedSizeIsStoredAtOnceForEveryEditorOpenedLater)
{
    OpenEditor first;
    first.pickSize (125);

    // Read while the editor is still open, so the save cannot have waited for it to close.
    EXPECT_EQ (storedSizeText(), "125");
    EXPECT_EQ (first.editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (1500, 726));

    // Another instance, opened right after, starts at the picked size.
    OpenEditor second;
    EXPECT_EQ (second.editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (1500, 726));
    EXPECT_EQ (second.tickedSize(), 125);

    // Picking a size in the second editor resizes only that one.
    second.pickSize (150);
    EXPECT_EQ (storedSizeText(), "150");
    EXPECT_EQ (second.editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (1800, 871));
    EXPECT_EQ (first.editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (1500, 726));
}

TEST_F (WindowSize, APickedSizeThatCannotBeSavedIsStillAppliedAndKeptForThisProcess)
{
    // A plain file where the settings folder belongs: nothing can be saved there.
    const auto folder = expectedSettingsFile().getParentDirectory();
    // With a plain file in place of the folder, saving must fail. The second editor can then get
    // 150 only from the settings held in memory.
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    {
        OpenEditor open;
        open.pickSize (150);
        EXPECT_EQ (open.editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (1800, 871));

        OpenEditor second;
        EXPECT_EQ (second.editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (1800, 871));
    }

    EXPECT_EQ (folder.loadFileAsString(), "in the way");
    // The fixture deletes only the settings file, so this obstacle must be removed here or later
    // tests could not create the folder.
    ASSERT_TRUE (folder.deleteFile());
}

TEST_F (WindowSize, PickingTheStoredSizeAgainLeavesTheFileAlone)
{
    OpenEditor open;
    open.pickSize (100);
    ASSERT_EQ (storedSizeText(), "100");

    // Months count from zero, so this is 1 January 2001. Any rewrite of the file would replace it
    // with the current time.
    const auto longAgo = juce::Time (2001, 0, 1, 0, 0);
    ASSERT_TRUE (expectedSettingsFile().setLastModificationTime (longAgo));

    // The drag widens the window to 1500, so the second pick must still resize it to 1200 although
    // the stored value stays the same.
    dragCorner (*open.editor, 300, 0);
    open.pickSize (100);

    EXPECT_EQ (expectedSettingsFile().getLastModificationTime(), longAgo);
    EXPECT_EQ (open.editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (1200, 580));
}

TEST_F (WindowSize, TheCornerResizesAtTheFixedAspectWithinLimits)
{
    writeSettings (settingsWithSize ("windowSize", "100"));
    OpenEditor open;
    auto& editor = *open.editor;
    ASSERT_EQ (editor.getBounds().withZeroOrigin(), juce::Rectangle<int> (1200, 580));

    // Moving down by 194 gives a height of 774 and so a width of 1600. At the lower limit, a
    // height of 484 gives 1000.5, which rounds to 1001, one more than the minimum width.
    struct Case
    {
        int dx, dy;
        int width, height;
    };

    // Each drag starts from 1200 by 580. The corner keeps the side that moved more and fits the other
    // to the aspect ratio, so the smallest size it reaches is 1001 by 484.
    const Case cases[] {
        { 400, 0, 1600, 774 },
        { 0, 194, 1600, 774 },
        { 600, 0, 1800, 871 },
        { -800, -400, 1001, 484 },
        { -300, -300, 1001, 484 },
        { 3000, 3000, 2400, 1161 },
        { 3000, 0, 2400, 1161 },
    };

    for (const auto& c : cases)
    {
        // Drags are relative to the current size, so each row needs the same starting point.
        editor.setSize (1200, 580);
        dragCorner (editor, c.dx, c.dy);
        EXPECT_EQ (editor.getWidth(), c.width) << c.dx << ", " << c.dy;
        EXPECT_EQ (editor.getHeight(), c.height) << c.dx << ", " << c.dy;
    }

    // A free resize changes neither the stored nor the ticked size.
    EXPECT_EQ (open.tickedSize(), 100);
    OpenEditor reopened;
    EXPECT_EQ (reopened.editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (1200, 580));
}

TEST_F (WindowSize, TheHostMayResizeAtTheFixedAspectWithinLimits)
{
    writeSettings (settingsWithSize ("windowSize", "100"));
    OpenEditor open;
    auto& editor = *open.editor;
    EXPECT_TRUE (editor.isResizable());

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits keep the aspect ratio too: 1000 wide gives 483.75, rounded to 484, and 2400 wide
    // gives exactly 1161.
    EXPECT_EQ (constrainer->getMinimumWidth(), 1000);
    EXPECT_EQ (constrainer->getMinimumHeight(), 484);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2400);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1161);

    // In the last row the height of 2000 is cut to 1161 and the width follows it up to 2400,
    // beyond the 1800 asked for.
    struct Case
    {
        juce::Rectangle<int> asked;
        juce::Rectangle<int> given;
    };

    // A host asks for a size by dragging its own frame's bottom-right corner, from 1200 by 580.
    const Case cases[] {
        { { 0, 0, 2067, 1000 }, { 0, 0, 2067, 1000 } },
        { { 0, 0, 500, 200 }, { 0, 0, 1001, 484 } },
        { { 0, 0, 4000, 3000 }, { 0, 0, 2400, 1161 } },
        { { 0, 0, 1800, 2000 }, { 0, 0, 2400, 1161 } },
    };

    for (const auto& c : cases)
    {
        editor.setSize (1200, 580);
        editor.setBoundsConstrained (c.asked);
        EXPECT_EQ (editor.getBounds(), c.given) << c.asked.toString();
        // The tolerance allows for whole pixels: 1001 by 484 is about 0.001 away from the exact
        // ratio.
        EXPECT_NEAR (editor.getWidth() / static_cast<double> (editor.getHeight()), 1600.0 / 774.0, 0.002);
    }
}

TEST_F (WindowSize, TheDesignIsScaledOntoTheWholeWindow)
{
    writeSettings (settingsWithSize ("windowSize", "150"));
    OpenEditor open;

    // The bar's own bounds are in layout units, so they are converted to the editor's coordinates,
    // which include the scaling. Its height of 54 becomes about 60.8, rounded to 61, across the
    // full 1800 pixels.
    auto& bar = open.bar();
    const auto barOnScreen = open.editor->getLocalArea (&bar, bar.getLocalBounds());
    EXPECT_EQ (barOnScreen, juce::Rectangle<int> (0, 0, 1800, juce::roundToInt (54.0 * 871.0 / 774.0)));
}
} // namespace
