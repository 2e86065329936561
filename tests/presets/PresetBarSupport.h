#pragma once

#include "engine/processor/PluginProcessor.h"
#include "presets/PresetBar.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace presetBarTesting
{
using brannoval::presets::PresetBar;
using brannoval::presets::PresetManager;
using guiTests::pumpMessages;
using guiTests::tolerateBareXServer;

/** How often the bar looks at the preset manager for a name or mark changed behind its back. */
inline constexpr int barPollMs = 200;

/** Runs the message loop until the bar's poll has had its next turn, however late a busy machine
    runs it. */
inline bool waitForBarPoll()
{
    return guiTests::runOneTimerPeriod (barPollMs);
}

/** What an alert built by the framework was asked to show. */
struct AlertRecord
{
    juce::String title;
    juce::String message;
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    juce::StringArray buttons;
};

/** Records every alert box the framework builds for a component that uses it. */
class RecordingLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1,
                                          const juce::String& button2, const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    std::vector<AlertRecord> alerts;
};

/** One row of a pop-up menu as the user would see it. */
struct MenuRow
{
    juce::String text;
    int id = 0;
    bool enabled = false;
    bool ticked = false;
    bool header = false;
    bool separator = false;
    std::vector<MenuRow> submenu;
};

std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu);
/** The texts of the rows, headers and submenus included, separators as "-". */
juce::StringArray textsOf (const std::vector<MenuRow>& rows);
const MenuRow* findRow (const std::vector<MenuRow>& rows, const juce::String& text);

/** The alert window currently waiting for the user, if any. */
juce::AlertWindow* modalAlert();
juce::StringArray buttonTextsOf (juce::AlertWindow& alert);
/** Clicks a button of an alert as the user would and lets the alert's callback run. */
void pressButton (juce::AlertWindow& alert, const juce::String& text);
/** Closes every open alert and lets the framework delete them. */
void closeAllAlerts();

/** A press and release at a point of a component, optionally turned into a drag on the way. */
void click (juce::Component& component, juce::Point<float> position, bool dragged = false);

/** The processor, its preset manager and a bar on it at the editor's design size, with the user
    preset folder emptied before and after each test. */
class PresetBarFixture : public testing::Test
{
protected:
    PresetBarFixture();
    ~PresetBarFixture() override;

    juce::File userFolder() const;
    /** Saves the current parameters as a user preset and checks that it worked. */
    juce::File saveUserPreset (const juce::String& name);
    /** Moves a parameter to a normalised value as a host would. */
    void setParameter (const juce::String& id, float normalisedValue);
    juce::String currentName() const;
    int currentIndex() const;
    std::vector<AlertRecord>& alerts() { return lookAndFeel.alerts; }

    DruskStripAudioProcessor processor;
    PresetManager& manager { processor.presetManager };
    RecordingLookAndFeel lookAndFeel;
    std::unique_ptr<PresetBar> bar;
    int changes = 0;
};
} // namespace presetBarTesting
