// The preset bar's dialogs: naming a preset, replacing or deleting one, and reporting a failure.

#include "presets/PresetBar.h"

#include "presets/NameCase.h"

namespace brannoval::presets
{

namespace
{
    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }
} // namespace

void PresetBar::saveAs()
{
    juce::String initialName;

    // Re-saving a user preset offers its name; a factory preset offers nothing to overwrite.
    if (currentUserEntry().has_value())
    {
        const juce::ScopedLock scope (manager->lock);
        initialName = manager->currentName;
    }

    auto* window = new juce::AlertWindow ("Save preset", "Name for this preset:", juce::MessageBoxIconType::NoIcon, this);
    // Before anything is added: the field and the buttons take their font and size from the look.
    window->setLookAndFeel (&getLookAndFeel());
    window->addTextEditor ("name", initialName, {}, false);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    const auto onClose = [bar = juce::Component::SafePointer<PresetBar> (this),
                          safeWindow = juce::Component::SafePointer<juce::AlertWindow> (window)] (int result)
    {
        if (bar == nullptr || result != 1)
            return;

        const auto name = safeWindow != nullptr && safeWindow->getTextEditor ("name") != nullptr
                              ? safeWindow->getTextEditorContents ("name")
                              : juce::String();
        bar->saveNamed (name);
    };

    // The window hands its focus to the first of its parts in focus order, which would be the Save
    // button; the field, above the buttons, comes first among equals and selects the proposed name
    // when it gets the focus, whenever the window does.
    window->getTextEditor ("name")->setExplicitFocusOrder (1);
    window->enterModalState (true, juce::ModalCallbackFunction::create (onClose), true);
}

juce::File PresetBar::otherPresetReplacedBy (const juce::String& cleanedName) const
{
    if (cleanedName.isEmpty())
        return {};

    // The bar shows names in upper case, so a name in another letter case stands for that preset too;
    // the file of the very name comes first.
    const auto currentFile = manager->currentUserFile();
    juce::File replaced;

    for (const auto& alike : manager->userFilesNamedAlike (cleanedName))
        if (alike != currentFile && (replaced == juce::File() || alike.getFileNameWithoutExtension() == cleanedName))
            replaced = alike;

    return replaced;
}

void PresetBar::saveNamed (const juce::String& name)
{
    const auto file = otherPresetReplacedBy (PresetManager::legalName (name));

    // The current preset's own file is overwritten without a question; any other existing one is not.
    if (file != juce::File())
    {
        const auto onClose = [bar = juce::Component::SafePointer<PresetBar> (this), name] (int result)
        {
            if (bar != nullptr && result == 1)
                bar->saveNow (name);
        };

        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Replace preset",
                                            quoted (file.getFileNameWithoutExtension()) + " already exists. Replace it?",
                                            "Replace", "Cancel", this, juce::ModalCallbackFunction::create (onClose));
        return;
    }

    saveNow (name);
}

void PresetBar::saveNow (const juce::String& name)
{
    report (manager->save (name));
    repaint();
}

void PresetBar::confirmDelete (const PresetManager::Entry& entry)
{
    const auto onClose = [bar = juce::Component::SafePointer<PresetBar> (this), entry] (int result)
    {
        if (bar != nullptr && result == 1)
            bar->deleteFile (entry);
    };

    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Delete preset",
                                        "Delete " + quoted (onOneLine (entry.name)) + "? This can't be undone.",
                                        "Delete", "Cancel", this, juce::ModalCallbackFunction::create (onClose));
}

void PresetBar::deleteFile (const PresetManager::Entry& entry)
{
    // Only this product's own preset files are ever deleted.
    const auto deleted = entry.index < 0 && entry.file.isAChildOf (PresetManager::folderFor (manager->productName)) && entry.file.deleteFile();

    if (! deleted)
    {
        report (juce::Result::fail ("Couldn't delete " + entry.file.getFullPathName() + ". The folder may be read-only."));
        repaint();
        return;
    }

    {
        // Tested and cleared in one hold, so a preset a host thread made current meanwhile stays.
        const juce::ScopedLock scope (manager->lock);

        if (manager->currentName.isNotEmpty() && manager->currentIndex < 0 && manager->currentFile == entry.file)
        {
            manager->currentName = {};
            manager->currentFile = juce::File();
            manager->currentIndex = -1;
        }
    }

    if (manager->onChange)
        manager->onChange();

    repaint();
}

void PresetBar::report (const juce::Result& result)
{
    if (result.wasOk())
        return;

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset", result.getErrorMessage(), "OK", this);
}

} // namespace brannoval::presets
