#pragma once

#include "editor/FrameTicker.h"
#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brannoval::presets
{

/** The strip above the faceplate: the current preset's name, the arrows that step through the
    presets, SAVE, the preset menu and the help button, all painted zones without child components. */
class PresetBar : public juce::Component
{
public:
    /** One line of help: a gesture or control and what it does. */
    struct Tip
    {
        juce::String title;
        juce::String text;
    };

    /** The help of one faceplate section. */
    struct Section
    {
        juce::String heading;
        std::vector<Tip> tips;
    };

    /** The help overlay opened by the "?" button (presets/TipsPanel.h). */
    class TipsPanel;
    /** The laid-out text inside the help overlay (presets/TipsPanel.h). */
    class HelpText;

    /** What a click would hit. */
    enum Zone
    {
        noZone = 0,
        previousZone = 1,
        nameZone = 2,
        nextZone = 3,
        saveZone = 4,
        menuZone = 5,
        helpZone = 6
    };

    /** Menu item ids of the "···" menu; a size item is sizeItemBase plus its percent. */
    enum MenuItem
    {
        saveAsItem = 1,
        deleteItem = 2,
        showFolderItem = 3,
        versionItem = 4,
        sizeItemBase = 100
    };

    PresetBar (PresetManager& presetManager, juce::Typeface::Ptr barTypeface);
    ~PresetBar() override;

    /** The zone under a point in the bar's own coordinates. */
    int zoneAt (juce::Point<float> point) const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void parentSizeChanged() override;

    /** The current preset while it is an existing user preset file of this product. */
    std::optional<PresetManager::Entry> currentUserEntry() const;

    /** Pop-up options that place a menu next to an area of the bar. */
    juce::PopupMenu::Options menuOptions (juce::Rectangle<float> area);

    /** The list of every preset, opened from the name. */
    void showList();
    /** The "···" menu. */
    void showMenu();

    /** A pop-up menu as it would be shown now, with the callback for the id chosen from it. */
    struct BuiltMenu
    {
        juce::PopupMenu menu;
        std::function<void (int chosenId)> onChosen;
    };

    BuiltMenu buildList();
    BuiltMenu buildMenu();

    /** Asks for a name and saves under it. */
    void saveAs();
    /** Saves under a name, asking first when that would replace another preset's file. */
    void saveNamed (const juce::String& name);
    /** Asks, then deletes the file of a user preset. */
    void confirmDelete (const PresetManager::Entry& entry);
    /** Shows a failed result's message; nothing for a success. */
    void report (const juce::Result& result);

    std::function<void (int percent)> onScale;
    int scalePercent = 100;
    std::vector<Tip> tips;
    std::vector<Section> sections;
    PresetManager* manager = nullptr;
    juce::Typeface::Ptr typeface;
    juce::String versionLine;
    std::unique_ptr<TipsPanel> tipsPanel;
    bool lastModified = false;
    juce::String lastName;

private:
    /** The bar's layout at its current size: a centred group of controls above a bottom rule. */
    struct Geometry
    {
        float width = 0.0f;
        float height = 0.0f;
        float groupLeft = 0.0f;
        float aboveRule = 0.0f;
        float boxTop = 0.0f;

        juce::Rectangle<float> displayBox() const;
        juce::Rectangle<float> menuButton() const;
    };

    Geometry geometry() const;
    juce::Font font (float pointHeight, float kerning) const;
    void paintNameLine (juce::Graphics& g, bool hovered);
    void followManager();
    void save();
    void openHelp();
    /** Gives the help overlay the bar's scale and bounds that cover the whole editor. */
    void coverEditorWithTipsPanel (juce::Component& editor);
    void pick (const PresetManager::Entry& entry);
    void saveNow (const juce::String& name);
    /** The existing user preset file, other than the current preset's, that saving under a cleaned
        name would replace; an empty file when there is none. */
    juce::File otherPresetReplacedBy (const juce::String& cleanedName) const;
    void deleteFile (const PresetManager::Entry& entry);

    // Looks for a name or a modified mark changed from elsewhere, as the host's program changes.
    FrameTicker managerWatch { *this, [this]
                               { followManager(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace brannoval::presets
