/*
 * Turns what the preset bar tests see and do into plain calls: menus and alert boxes become
 * records to compare, and a button press is followed by a run of the message loop that delivers
 * it. The fixture builds a bar on a real processor's preset manager, gives it the recording look
 * and feel and counts the manager's change calls. Alerts are closed while the bar and that look
 * and feel still exist.
 */
#include "PresetBarSupport.h"

#include "editor/FaceplateResources.h"

namespace presetBarTesting
{

juce::AlertWindow* RecordingLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                            const juce::String& button1, const juce::String& button2,
                                                            const juce::String& button3, juce::MessageBoxIconType iconType,
                                                            int numButtons, juce::Component* associatedComponent)
{
    AlertRecord record { title, message, iconType, {} };

    // Three texts arrive whatever the number of buttons, so the list stops at numButtons: for 2,
    // "Save" and "Cancel" are kept and the third text is dropped.
    for (const auto& text : { button1, button2, button3 })
        if (record.buttons.size() < numButtons)
            record.buttons.add (text);

    alerts.push_back (record);
    return juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons, associatedComponent);
}

std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        MenuRow row { item.text, item.itemID, item.isEnabled, item.isTicked, item.isSectionHeader, item.isSeparator, {} };

        if (item.subMenu != nullptr)
            row.submenu = rowsOf (*item.subMenu);

        rows.push_back (row);
    }

    return rows;
}

juce::StringArray textsOf (const std::vector<MenuRow>& rows)
{
    juce::StringArray texts;

    // One level is listed: a submenu shows up by the text of its own row, not by its entries.
    for (const auto& row : rows)
        texts.add (row.separator ? juce::String ("-") : row.text);

    return texts;
}

// The pointer leads into the caller's vector and lasts no longer than that does. With equal texts
// the first row wins, and submenus are not searched.
const MenuRow* findRow (const std::vector<MenuRow>& rows, const juce::String& text)
{
    for (const auto& row : rows)
        if (row.text == text)
            return &row;

    return nullptr;
}

juce::AlertWindow* modalAlert()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

juce::StringArray buttonTextsOf (juce::AlertWindow& alert)
{
    juce::StringArray texts;

    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());

    return texts;
}

void pressButton (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
            {
                // The click travels through the message queue, so the loop has to run before its
                // effect shows. The alert may be gone by then, hence the return instead of another
                // turn of the child loop.
                button->triggerClick();
                pumpMessages();
                return;
            }

    ADD_FAILURE() << "no button " << text;
}

void closeAllAlerts()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pumpMessages();
}

void click (juce::Component& component, juce::Point<float> position, bool dragged)
{
    // A drag presses 30 left of and 12 below the point and releases on it: for (970, 26) the press
    // lands at (940, 38).
    const auto pressedAt = dragged ? position.translated (-30.0f, 12.0f) : position;
    guiTests::pressAndRelease (component, pressedAt, position);
}

PresetBarFixture::PresetBarFixture()
{
    tolerateBareXServer();
    userFolder().deleteRecursively();
    manager.onChange = [this]
    { ++changes; };
    bar = std::make_unique<PresetBar> (manager, faceplateResources::makeTypeface());
    bar->setLookAndFeel (&lookAndFeel);
    bar->setBounds (0, 0, 1600, 54);
}

PresetBarFixture::~PresetBarFixture()
{
    closeAllAlerts();
    bar = nullptr;
    PresetManager::rootOverride() = juce::File();
    userFolder().deleteRecursively();
}

juce::File PresetBarFixture::userFolder() const
{
    return PresetManager::folderFor (manager.productName);
}

juce::File PresetBarFixture::saveUserPreset (const juce::String& name)
{
    const auto result = manager.save (name);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    return userFolder().getChildFile (name + PresetManager::fileExtension);
}

void PresetBarFixture::setParameter (const juce::String& id, float normalisedValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    // An unknown ID is noted as a failure and then skipped, so the test carries on without a null
    // access.
    EXPECT_NE (parameter, nullptr) << id;

    if (parameter != nullptr)
        parameter->setValueNotifyingHost (normalisedValue);
}

juce::String PresetBarFixture::currentName() const
{
    // The copy is made before the lock is released.
    const juce::ScopedLock scope (manager.lock);
    return manager.currentName;
}

int PresetBarFixture::currentIndex() const
{
    const juce::ScopedLock scope (manager.lock);
    return manager.currentIndex;
}

} // namespace presetBarTesting
