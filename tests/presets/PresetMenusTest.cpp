/*
 * Exercises the preset bar's two popup menus without opening either. buildList() and buildMenu()
 * return a menu together with an onChosen callback; rowsOf() turns the menu into rows whose text,
 * ids, ticks and enabled state are compared, and calling onChosen with an id stands for the user's
 * pick. The effect of a pick is then read from the preset manager, the parameters, the fixture's
 * change counter and its recorded alerts. A callback keeps the presets its menu was built with, so
 * the tests change files or the current preset between building and choosing. Both suites are
 * aliases of one fixture.
 */
#include "PresetBarSupport.h"

#include "editor/FaceplateResources.h"

using namespace presetBarTesting;

namespace
{
/** Factory list ids: Default is 1, then Drums 2-8, Guitar 9-13, Vocals 14-17, Bass 18-20, Mix 21-23. */
constexpr int kickId = 2, firstUserId = 24;

// Reads one level only: a category row gives its own id, so callers pass row->submenu to see the
// presets inside it. Separators count as well and give 0.
std::vector<int> idsOf (const std::vector<MenuRow>& rows)
{
    std::vector<int> ids;

    for (const auto& row : rows)
        ids.push_back (row.id);

    return ids;
}

/** Every ticked row, submenus included, as "submenu/item" paths. */
juce::StringArray tickedRows (const std::vector<MenuRow>& rows, const juce::String& path = {})
{
    juce::StringArray ticked;

    for (const auto& row : rows)
    {
        // A ticked parent comes before its ticked child, so Kick gives "Drums" and then
        // "Drums/Kick", and the two ticks can be checked apart from each other.
        if (row.ticked)
            ticked.add (path + row.text);

        // Descends whether or not the row itself is ticked; otherwise a ticked preset under an
        // unticked category would be missed.
        ticked.addArray (tickedRows (row.submenu, path + row.text + "/"));
    }

    return ticked;
}
} // namespace

using PresetList = PresetBarFixture;

TEST_F (PresetList, FactoryPresetsGroupedByCategory)
{
    const auto rows = rowsOf (bar->buildList().menu);

    EXPECT_EQ (textsOf (rows), juce::StringArray ({ "Factory presets", "Default", "Drums", "Guitar", "Vocals", "Bass", "Mix" }));
    EXPECT_TRUE (rows[0].header);
    EXPECT_EQ (rows[1].id, 1);

    struct Category
    {
        const char* name;
        int firstId, lastId;
    };

    // Both ends are inclusive and the ranges join without gaps: 7 + 5 + 4 + 3 + 3 = 22 presets,
    // plus Default, make 23. A list id is the factory index plus one.
    for (const auto& category : { Category { "Drums", 2, 8 }, Category { "Guitar", 9, 13 }, Category { "Vocals", 14, 17 },
                                  Category { "Bass", 18, 20 }, Category { "Mix", 21, 23 } })
    {
        const auto* row = findRow (rows, category.name);
        ASSERT_NE (row, nullptr) << category.name;
        std::vector<int> expected;

        for (int id = category.firstId; id <= category.lastId; ++id)
            expected.push_back (id);

        EXPECT_EQ (idsOf (row->submenu), expected) << category.name;
    }

    EXPECT_EQ (findRow (rows, "Drums")->submenu.front().text, "Kick");
}

TEST_F (PresetList, UserAndSiblingPresetsFollowTheFactoryOnes)
{
    // Saved in the reverse of the expected order, so a list in order of saving would fail.
    saveUserPreset ("b second");
    saveUserPreset ("A first");

    const juce::String sibling = "Brannoval Tape Deck";
    const auto siblingFolder = PresetManager::folderFor (sibling);
    // An empty file is enough, because the list shows presets by file name and doesn't need
    // readable content. create() also makes the missing parent folder.
    ASSERT_TRUE (siblingFolder.getChildFile ("Borrowed.brannoval-preset").create().wasOk());
    manager.siblingProducts.add (sibling);

    const auto rows = rowsOf (bar->buildList().menu);
    // The rows already hold what the checks need, so the sibling is unregistered and its folder
    // deleted first. Nothing is then left behind for other tests if a check below fails.
    manager.siblingProducts.clear();
    siblingFolder.deleteRecursively();

    EXPECT_EQ (textsOf (rows), juce::StringArray ({ "Factory presets", "Default", "Drums", "Guitar", "Vocals", "Bass", "Mix", "User",
                                                    "A first", "b second", "From Brannoval Tape Deck", "Borrowed" }));
    EXPECT_TRUE (findRow (rows, "User")->header);
    EXPECT_TRUE (findRow (rows, "From Brannoval Tape Deck")->header);
    // Headers use up no ids: the user presets get 24 and 25, and "Borrowed" gets 26 although
    // another header stands between them.
    EXPECT_EQ (findRow (rows, "A first")->id, firstUserId);
    EXPECT_EQ (findRow (rows, "b second")->id, firstUserId + 1);
    EXPECT_EQ (findRow (rows, "Borrowed")->id, firstUserId + 2);
}

TEST_F (PresetList, TicksFollowTheCurrentPreset)
{
    // loadFactory() counts from 0, so 1 is Kick, whose list id is 2.
    manager.loadFactory (1);
    EXPECT_EQ (tickedRows (rowsOf (bar->buildList().menu)), juce::StringArray ({ "Drums", "Drums/Kick" }));

    setParameter ("inputGain", 0.8f);
    EXPECT_EQ (tickedRows (rowsOf (bar->buildList().menu)), juce::StringArray ({ "Drums/Kick" })) << "a modified preset's category loses its tick";

    manager.loadFactory (0);
    EXPECT_EQ (tickedRows (rowsOf (bar->buildList().menu)), juce::StringArray ({ "Default" }));

    // With two user presets the tick has to choose between them; the one saved last is current.
    saveUserPreset ("other");
    saveUserPreset ("mine");
    EXPECT_EQ (tickedRows (rowsOf (bar->buildList().menu)), juce::StringArray ({ "mine" }));

    {
        // Name, file and index together describe the current preset, so they are cleared as a
        // group under the lock that guards them. The inner block releases the lock before the list
        // is built.
        const juce::ScopedLock scope (manager.lock);
        manager.currentName = {};
        manager.currentFile = juce::File();
        manager.currentIndex = -1;
    }
    EXPECT_TRUE (tickedRows (rowsOf (bar->buildList().menu)).isEmpty());
}

TEST_F (PresetList, PickingLoadsAndTellsTheHost)
{
    // 0.8 is stored in "mine", which lets the later pick be recognised by its value and not just
    // by its name.
    setParameter ("inputGain", 0.8f);
    saveUserPreset ("mine");
    // Cleared after the setup, so the counts below start with the first pick.
    changes = 0;
    auto built = bar->buildList();

    built.onChosen (kickId);
    EXPECT_EQ (currentName(), "Kick");
    EXPECT_EQ (changes, 1);

    setParameter ("inputGain", 0.9f);
    built.onChosen (kickId);
    EXPECT_EQ (changes, 2) << "picking the current preset reloads it";
    EXPECT_FALSE (manager.isModified());

    built.onChosen (firstUserId);
    EXPECT_EQ (currentName(), "mine");
    EXPECT_NEAR (processor.apvts.getParameter ("inputGain")->getValue(), 0.8f, 1.0e-3f);
    EXPECT_EQ (changes, 3);

    // JUCE reports 0 for a menu closed without a choice; -1 matches no row either.
    built.onChosen (0);
    built.onChosen (-1);
    EXPECT_EQ (changes, 3) << "a dismissed list does nothing";
    EXPECT_TRUE (alerts().empty());
}

TEST_F (PresetList, AFileGoneSinceTheListOpenedIsReportedAndNothingChanges)
{
    const auto file = saveUserPreset ("vanishing");
    // Saving made "vanishing" current, so another preset is loaded first. Otherwise the name check
    // couldn't tell a failed load from a successful one.
    manager.loadFactory (3);
    changes = 0;
    auto built = bar->buildList();
    // Deleted after the list was built, so id 24 still leads to this file and the failure comes
    // from reading it.
    ASSERT_TRUE (file.deleteFile());

    built.onChosen (firstUserId);

    EXPECT_EQ (currentName(), "Toms");
    EXPECT_EQ (changes, 0);
    ASSERT_EQ (alerts().size(), 1u);
    EXPECT_EQ (alerts()[0].title, "Preset not loaded");
    EXPECT_EQ (alerts()[0].message, "\"vanishing\" couldn't be read. The file may be damaged or from a newer version.");
    EXPECT_EQ (alerts()[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (alerts()[0].buttons, juce::StringArray ("OK"));
}

// A file named outside the plug-in may hold any character but "/"; each menu row has one line.
TEST_F (PresetList, NamesWithLineBreaksAreListedOnOneLine)
{
    // Valid content is copied under each name, so the picks below can load and the names are the
    // only difference.
    const auto plain = saveUserPreset ("plain");

    // Each control character turns into one space, so "\r\n" gives two. The tab case is split into
    // two literals because a hex escape takes in the hex digits after it and would swallow the "e"
    // of "escape". The last name goes through CharPointer_UTF8 since it isn't ASCII.
    const std::pair<juce::String, juce::String> cases[] {
        { "two\nlines", "two lines" },
        { "carriage\rreturn", "carriage return" },
        { "both\r\nends", "both  ends" },
        { "tab\tand\x1b"
          "escape",
          "tab and escape" },
        { juce::String (juce::CharPointer_UTF8 ("line\xe2\x80\xa8separator")), "line separator" },
    };

    for (const auto& [fileName, shown] : cases)
        ASSERT_TRUE (plain.copyFileTo (userFolder().getChildFile (fileName + ".brannoval-preset"))) << shown;

    const auto rows = rowsOf (bar->buildList().menu);
    // Built a second time for its callback. The ids agree with those in rows because the folder
    // doesn't change in between.
    auto built = bar->buildList();

    for (const auto& [fileName, shown] : cases)
    {
        const auto* row = findRow (rows, shown);
        ASSERT_NE (row, nullptr) << shown;

        // The row still stands for the file of that name.
        built.onChosen (row->id);
        EXPECT_EQ (currentName(), fileName) << shown;

        // Its Delete item and the question before deleting it show it on one line too.
        auto menu = bar->buildMenu();
        EXPECT_NE (findRow (rowsOf (menu.menu), "Delete \"" + shown + "\""), nullptr) << shown;
        alerts().clear();
        // Delete applies to the preset the menu was built for, which is why the menu is built anew
        // after each pick.
        menu.onChosen (PresetBar::deleteItem);
        ASSERT_EQ (alerts().size(), 1u) << shown;
        EXPECT_EQ (alerts()[0].message, "Delete \"" + shown + "\"? This can't be undone.") << shown;
        closeAllAlerts();
    }
}

TEST_F (PresetList, CallbacksOutlivingTheBarDoNothing)
{
    auto list = bar->buildList();
    auto menu = bar->buildMenu();
    bar->onScale = [] (int)
    { FAIL() << "the bar is gone"; };
    // Destroys the bar while both callbacks are still held; they have to notice this before using
    // it.
    bar = nullptr;

    list.onChosen (kickId);
    menu.onChosen (PresetBar::saveAsItem);
    // 225 is the 125% size, which would reach onScale if the bar still existed.
    menu.onChosen (225);

    EXPECT_EQ (currentName(), "Default");
    EXPECT_EQ (modalAlert(), nullptr);
}

using PresetMenu = PresetBarFixture;

TEST_F (PresetMenu, ItemsForAFactoryPreset)
{
    bar->versionLine = "Version 1.2.0 (QJV00072)";
    const auto rows = rowsOf (bar->buildMenu().menu);

    EXPECT_EQ (textsOf (rows), juce::StringArray ({ "Version 1.2.0 (QJV00072)", "-", "Save as...", "Delete", "Show presets folder" }))
        << "no Size submenu while nobody resizes the window";
    // The ids don't follow the row order: the version line comes first but has id 4, and the
    // separator has 0.
    EXPECT_EQ (idsOf (rows), std::vector<int> ({ 4, 0, 1, 2, 3 }));
    EXPECT_FALSE (rows[0].enabled) << "the version line is only information";
    EXPECT_FALSE (rows[3].enabled) << "a factory preset cannot be deleted";
    EXPECT_TRUE (rows[2].enabled);
    EXPECT_TRUE (rows[4].enabled);
}

TEST_F (PresetMenu, ItemsForAUserPresetWithSizes)
{
    saveUserPreset ("Mine");
    // Having a callback, even one that does nothing, is what brings in the separator and the Size
    // submenu.
    bar->onScale = [] (int) {};
    bar->scalePercent = 125;
    const auto rows = rowsOf (bar->buildMenu().menu);

    EXPECT_EQ (textsOf (rows), juce::StringArray ({ "Save as...", "Delete \"Mine\"", "Show presets folder", "-", "Size" }))
        << "without a version line the menu starts with Save as...";
    EXPECT_TRUE (rows[1].enabled);

    const auto& sizes = rows[4].submenu;
    EXPECT_EQ (textsOf (sizes), juce::StringArray ({ "100%", "125%", "150%" }));
    // A size's id is its percentage plus 100, so 125% is 225, well clear of the item ids 1 to 4.
    EXPECT_EQ (idsOf (sizes), std::vector<int> ({ 200, 225, 250 }));
    EXPECT_EQ (tickedRows (sizes), juce::StringArray ("125%"));
}

TEST_F (PresetMenu, DeleteIsDisabledWhenTheCurrentFileIsGone)
{
    // "Mine" is still the current preset, but without its file the item loses the name as well as
    // being disabled.
    saveUserPreset ("Mine").deleteFile();
    const auto rows = rowsOf (bar->buildMenu().menu);

    EXPECT_EQ (rows[1].text, "Delete");
    EXPECT_FALSE (rows[1].enabled);
}

TEST_F (PresetMenu, SizesCallTheEditor)
{
    std::vector<int> calls;
    bar->onScale = [&calls] (int percent)
    { calls.push_back (percent); };
    auto built = bar->buildMenu();

    built.onChosen (250);
    EXPECT_EQ (bar->scalePercent, 150);
    built.onChosen (250);
    EXPECT_EQ (calls, std::vector<int> ({ 150, 150 })) << "the ticked size again is still passed on";

    // Cleared after the menu was built: the callback looks at onScale when a size is chosen, and
    // without it scalePercent keeps its value too.
    bar->onScale = nullptr;
    built.onChosen (200);
    EXPECT_EQ (bar->scalePercent, 150) << "nothing to resize";
}

TEST_F (PresetMenu, OtherIdsDoNothing)
{
    bar->onScale = [] (int)
    { FAIL(); };
    auto built = bar->buildMenu();

    // 5 and 100 lie between the item ids and the sizes. deleteItem is disabled in this menu, but
    // the callback can still receive it and has to refuse it by itself.
    for (const int id : { 0, int (PresetBar::versionItem), 5, 100, int (PresetBar::deleteItem) })
        built.onChosen (id);

    // Gives a dialog opened asynchronously the chance to appear before its absence is checked.
    pumpMessages();
    EXPECT_EQ (modalAlert(), nullptr) << "Delete with no user preset asks nothing";
    EXPECT_TRUE (alerts().empty());
}

TEST_F (PresetMenu, SaveAsAndDeleteOpenTheirDialogs)
{
    saveUserPreset ("Mine");
    auto built = bar->buildMenu();

    built.onChosen (PresetBar::saveAsItem);
    auto* nameWindow = modalAlert();
    ASSERT_NE (nameWindow, nullptr);
    EXPECT_EQ (nameWindow->getName(), "Save preset");
    closeAllAlerts();

    manager.loadFactory (0); // the menu acts on the preset current when it opened
    built.onChosen (PresetBar::deleteItem);
    ASSERT_EQ (alerts().size(), 1u);
    EXPECT_EQ (alerts()[0].title, "Delete preset");
    EXPECT_EQ (alerts()[0].message, "Delete \"Mine\"? This can't be undone.");
}

TEST_F (PresetMenu, MenusAreShownNextToTheirControls)
{
    juce::Component window;
    window.setBounds (100, 200, 1200, 580);
    window.addAndMakeVisible (*bar);
    bar->setTransform (juce::AffineTransform::scale (0.5f));

    const auto options = bar->menuOptions ({ 587.0f, 9.3f, 400.0f, 34.0f });
    EXPECT_EQ (options.getTargetComponent(), bar.get());
    // (587, 9, 401, 35) after rounding outwards, halved by the transform.
    EXPECT_EQ (options.getTargetScreenArea(), juce::Rectangle<int> (100 + 293, 200 + 4, 201, 18));

    // The bar belongs to the fixture and outlives this local window, so it is taken out before the
    // window goes.
    window.removeChildComponent (bar.get());
}
