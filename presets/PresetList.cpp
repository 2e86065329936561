// The preset bar's two pop-up menus: the list of every preset and the "···" menu.

#include "presets/PresetBar.h"

#include "presets/NameCase.h"

#include <map>

namespace brannoval::presets
{

namespace
{
    // Each value also becomes a menu id in buildMenu, as sizeItemBase plus the value, so the
    // values must stay positive and distinct.
    constexpr int sizePercents[] = { 100, 125, 150 };
} // namespace

// Takes an area in the bar's own coordinates and rounds it outwards to whole pixels. The order of
// the calls matters: naming the target component also sets the target area to its whole bounds,
// which the screen area given next then replaces.
juce::PopupMenu::Options PresetBar::menuOptions (juce::Rectangle<float> area)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (this)
        .withTargetScreenArea (localAreaToGlobal (area.getSmallestIntegerContainer()));
}

// Builds the menu without showing it. Factory presets that have a category are gathered into
// submenus, while other presets become rows under a header for their source. Item ids are list
// positions plus one.
PresetBar::BuiltMenu PresetBar::buildList()
{
    const auto entries = manager->list();

    int currentIndex = -1;
    bool hasCurrent = false;
    juce::File currentFile;
    {
        // The three fields are copied under one lock so that they describe the same load.
        const juce::ScopedLock scope (manager->lock);
        hasCurrent = manager->currentName.isNotEmpty();
        currentIndex = manager->currentIndex;
        currentFile = manager->currentFile;
    }

    const auto isTicked = [&] (const PresetManager::Entry& entry)
    {
        if (! hasCurrent)
            return false;

        // Files have index -1, and so does a current user preset. Comparing indices alone would
        // therefore tick every file row, so files are compared by path, and only while no factory
        // preset is current.
        return entry.index >= 0 ? entry.index == currentIndex : (currentIndex < 0 && entry.file == currentFile);
    };

    // A category's submenu is ticked only while its current factory preset is untouched.
    juce::String currentCategory;

    if (currentIndex >= 0 && static_cast<size_t> (currentIndex) < manager->factories.size())
        currentCategory = manager->factories[static_cast<size_t> (currentIndex)].category;

    const auto currentCategoryUntouched = currentCategory.isNotEmpty() && ! manager->isModified();

    juce::PopupMenu menu;
    juce::StringArray categoryOrder;
    std::map<juce::String, juce::PopupMenu> categoryMenus;
    juce::String lastSource;

    // Submenus come out in the order in which their categories first appeared, which categoryOrder
    // keeps because the map sorts by name. Clearing both containers lets this run again without
    // adding a submenu twice.
    const auto flushCategories = [&]
    {
        for (const auto& category : categoryOrder)
        {
            juce::PopupMenu::Item item (category);
            item.subMenu = std::make_unique<juce::PopupMenu> (categoryMenus[category]);
            item.isTicked = currentCategoryUntouched && category == currentCategory;
            menu.addItem (std::move (item));
        }

        categoryOrder.clear();
        categoryMenus.clear();
    };

    for (size_t position = 0; position < entries.size(); ++position)
    {
        const auto& entry = entries[position];
        // Ids start at 1 because a popup menu reports 0 when it is dismissed.
        const auto id = static_cast<int> (position) + 1;
        const auto category = entry.index >= 0 && static_cast<size_t> (entry.index) < manager->factories.size()
                                  ? manager->factories[static_cast<size_t> (entry.index)].category
                                  : juce::String();

        // A categorised preset never reaches the header code below, so "Factory presets" is shown
        // only when some factory preset has no category.
        if (category.isNotEmpty())
        {
            categoryOrder.addIfNotAlreadyThere (category);
            categoryMenus[category].addItem (id, entry.name, true, isTicked (entry));
            continue;
        }

        if (entry.source != lastSource)
        {
            lastSource = entry.source;

            // Waiting submenus must be added before the next source's header. With A1 in category
            // A, X without one, B1 in category B and a user preset U, the menu reads: factory
            // header, X, submenus A and B, "User", U.
            if (lastSource != "Factory")
                flushCategories();

            menu.addSectionHeader (lastSource == "Factory" ? juce::String ("Factory presets")
                                   : lastSource == "User"  ? juce::String ("User")
                                                           : "From " + lastSource);
        }

        menu.addItem (id, onOneLine (entry.name), true, isTicked (entry));
    }

    // With no preset files after the factory ones, no change of source has added the submenus yet,
    // so this call does.
    flushCategories();

    // The callback works on the list as it was when the menu opened.
    auto onChosen = [bar = juce::Component::SafePointer<PresetBar> (this), entries] (int chosenId)
    {
        // The menu is asynchronous, so the bar may be gone by the time an item is chosen.
        if (bar == nullptr || chosenId <= 0 || static_cast<size_t> (chosenId) > entries.size())
            return;

        bar->pick (entries[static_cast<size_t> (chosenId - 1)]);
    };

    return { std::move (menu), std::move (onChosen) };
}

// loadFactory leaves telling onChange to its caller, so it is told here, and for a file only when
// the load succeeded.
void PresetBar::pick (const PresetManager::Entry& entry)
{
    if (entry.index >= 0)
    {
        manager->loadFactory (entry.index);

        if (manager->onChange)
            manager->onChange();
    }
    else if (manager->loadFile (entry.file))
    {
        if (manager->onChange)
            manager->onChange();
    }
    else
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset not loaded",
                                                "\"" + entry.name + "\" couldn't be read. The file may be damaged or from a newer version.",
                                                "OK", this);
    }

    repaint();
}

void PresetBar::showList()
{
    auto built = buildList();
    built.menu.setLookAndFeel (&getLookAndFeel());
    built.menu.showMenuAsync (menuOptions (geometry().displayBox()), std::move (built.onChosen));
}

PresetBar::BuiltMenu PresetBar::buildMenu()
{
    const auto entry = currentUserEntry();

    juce::PopupMenu menu;

    if (versionLine.isNotEmpty())
    {
        menu.addItem (versionItem, versionLine, false);
        menu.addSeparator();
    }

    menu.addItem (saveAsItem, "Save as...");
    // Without a current user preset the item stays in its place but is disabled.
    menu.addItem (deleteItem, entry.has_value() ? "Delete \"" + onOneLine (entry->name) + "\"" : juce::String ("Delete"), entry.has_value());
    menu.addItem (showFolderItem, "Show presets folder");

    if (onScale)
    {
        juce::PopupMenu sizes;

        for (const auto percent : sizePercents)
            sizes.addItem (sizeItemBase + percent, juce::String (percent) + "%", true, scalePercent == percent);

        menu.addSeparator();
        menu.addSubMenu ("Size", sizes);
    }

    // The callback acts on the current user preset as it was when the menu opened.
    auto onChosen = [bar = juce::Component::SafePointer<PresetBar> (this), entry] (int chosenId)
    {
        if (bar == nullptr)
            return;

        if (chosenId == showFolderItem)
        {
            // folderFor only works out the path, so the folder may not exist until it is created
            // here.
            const auto folder = PresetManager::folderFor (bar->manager->productName);
            folder.createDirectory();
            folder.revealToUser();
        }
        else if (chosenId == deleteItem)
        {
            if (entry.has_value())
                bar->confirmDelete (*entry);
        }
        else if (chosenId == saveAsItem)
        {
            bar->saveAs();
        }
        else if (chosenId > sizeItemBase && bar->onScale)
        {
            // The percentage is recovered from the id: sizeItemBase + 125 gives 125. It is stored
            // before the callback runs, so the next menu ticks the new size.
            bar->scalePercent = chosenId - sizeItemBase;
            bar->onScale (chosenId - sizeItemBase);
        }
    };

    return { std::move (menu), std::move (onChosen) };
}

void PresetBar::showMenu()
{
    auto built = buildMenu();
    built.menu.setLookAndFeel (&getLookAndFeel());
    built.menu.showMenuAsync (menuOptions (geometry().menuButton()), std::move (built.onChosen));
}

} // namespace brannoval::presets
