/*
 * Holds an editor on screen at a chosen size for tests that work with its knobs, preset bar, menus
 * and alerts. Construction sizes the editor and then shows it; the lookups find a child by type or
 * name and throw if it is missing. Menus and alerts are found through JUCE's process-wide desktop
 * and modal state, so they are not tied to one editor, and destruction closes whatever is open
 * before the editor goes.
 */
#pragma once

#include "editor/FaceplateKnob.h"
#include "editor/PluginEditor.h"
#include "editor/WindowSize.h"
#include "engine/processor/PluginProcessor.h"
#include "presets/PresetBar.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

/** The editor shown as a window at one of its sizes, and the menus and alerts it opens. */
namespace editorOnScreen
{
inline constexpr float layoutWidth = 1600.0f;
inline constexpr float designHeight = 774.0f;

/** The menu windows open on the desktop, in the order they opened. */
inline std::vector<juce::Component*> openMenus()
{
    std::vector<juce::Component*> menus;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isVisible() && window->getName() == "menu")
            menus.push_back (window);

    return menus;
}

inline juce::AlertWindow* openAlert()
{
    // Gives null both when nothing is modal and when the modal component is something other than
    // an alert.
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** The editor on screen at one of its sizes; the menus and alerts it leaves open close with it. */
class EditorAtSize
{
public:
    explicit EditorAtSize (int percent)
    {
        brannoval::window::applySize (*editor, layoutWidth, brannoval::window::aspectRatio (layoutWidth, designHeight), percent);
        EXPECT_TRUE (guiTests::showOnScreen (*editor));
    }

    // Runs before the members are destroyed, so menus and alerts close while the editor they came
    // from still exists. Closing goes through the message loop, hence the wait.
    ~EditorAtSize()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        guiTests::pumpUntil ([]
                             { return openMenus().empty() && openAlert() == nullptr; },
                             guiTests::hangGuardMs);
    }

    EditorAtSize (const EditorAtSize&) = delete;
    EditorAtSize& operator= (const EditorAtSize&) = delete;

    brannoval::presets::PresetBar& bar()
    {
        auto* found = guiTests::findChild<brannoval::presets::PresetBar> (*editor);

        // A function that returns a reference cannot use ASSERT, which returns nothing, so a
        // missing child is reported by throwing.
        if (found == nullptr)
            throw std::runtime_error ("the editor has no preset bar");

        return *found;
    }

    FaceplateKnob& knob (const juce::String& param)
    {
        for (auto* child : guiTests::faceplateOf (*editor).getChildren())
            if (auto* found = dynamic_cast<FaceplateKnob*> (child); found != nullptr && found->getName() == param)
                return *found;

        throw std::runtime_error ("no knob for " + param.toStdString());
    }

    void rightClick (FaceplateKnob& k)
    {
        // The layout gives the centre in faceplate units. Taking away the knob's position turns it
        // into the knob's own coordinates, which mouse events use.
        const auto cap = k.layoutKnob.centre - k.getPosition().toFloat();
        k.mouseDown (guiTests::mouseAt (k, cap, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
        k.mouseUp (guiTests::mouseAt (k, cap, {}));
    }

    // Must stay above the editor: members are destroyed in reverse order, and the editor has to go
    // before its processor.
    DruskStripAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
};
} // namespace editorOnScreen
