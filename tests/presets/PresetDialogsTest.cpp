/*
 * Drives the preset bar's save, replace, delete and report dialogs and checks the outcome in the
 * window, on disk, in the current preset name and in the change count. A typical test sets up
 * presets through the fixture, calls one bar method, then answers the modal window by key press or
 * button. The helpers send keys through the window's native peer, so focus and key routing are
 * tested too. The record of shown alerts and the change count accumulate within a test, so set-up
 * steps come first and tests reset these where earlier steps could have added to them.
 */
#include "PresetBarSupport.h"

#include <cmath>

using namespace presetBarTesting;

namespace
{
/** A key as the window's peer delivers it to whatever holds the keyboard focus. */
bool deliverKey (juce::AlertWindow& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
        throw std::runtime_error ("the name window is not on screen");

    // The result is kept before the messages are pumped, because Return or Escape can close the
    // window during the pump. After that the reference may dangle, so nothing here touches the
    // window again.
    const auto used = peer->handleKeyPress (key);
    pumpMessages();
    return used;
}

/** The name window as a user types into it once it has opened: one key press per character, into
    whatever the window focused. */
juce::AlertWindow& nameWindowTyped (const juce::String& text)
{
    pumpMessages();
    auto* window = modalAlert();

    // Looking for the "name" field as well as a window rules out typing into a question or warning
    // that happens to be open. It throws because the ASSERT macros can't be used in a function
    // that returns a value.
    if (window == nullptr || window->getTextEditor ("name") == nullptr)
        throw std::runtime_error ("no name window");

    for (const auto character : text)
        deliverKey (*window, juce::KeyPress (static_cast<int> (character), {}, character));

    return *window;
}

/** Return or Escape typed into the name window: the focused field leaves both keys to the window. */
void pressKey (juce::AlertWindow& window, int keyCode)
{
    // A key that nobody consumed fails here, which separates a focus or routing problem from a
    // save that went wrong later.
    EXPECT_TRUE (deliverKey (window, juce::KeyPress (keyCode)));
}

/** The input gain stored in a preset file, in dB; NaN when the file holds none. */
double inputGainIn (const juce::File& file)
{
    const auto xml = juce::XmlDocument::parse (file);
    auto* state = xml != nullptr ? xml->getChildByName ("Parameters") : nullptr;
    auto* param = state != nullptr ? state->getChildByAttribute ("id", "inputGain") : nullptr;
    // NaN lies within no tolerance, so EXPECT_NEAR fails on a missing file or parameter instead of
    // mistaking it for 0 dB.
    return param != nullptr ? param->getDoubleAttribute ("value") : std::nan ("");
}
} // namespace

using PresetDialogs = PresetBarFixture;

TEST_F (PresetDialogs, SaveAsOffersTheCurrentUserPresetsName)
{
    saveUserPreset ("Mine");
    bar->saveAs();

    auto* window = modalAlert();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Save preset");
    EXPECT_EQ (window->getAlertType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (window->getTextEditorContents ("name"), "Mine");
    EXPECT_FALSE (window->getTextEditor ("name")->getPasswordCharacter() != 0);
}

TEST_F (PresetDialogs, TheNameFieldOpensFocusedWithTheProposedNameSelected)
{
    struct Case
    {
        bool userPresetCurrent;
        const char* proposed;
    };

    for (const auto& c : { Case { true, "Mine" }, Case { false, "" } })
    {
        SCOPED_TRACE (c.proposed);
        // Each round starts without the "Vocal Take" file of the one before. A leftover would
        // raise the replace question and would also satisfy the file check below without a new
        // save. Loading a factory preset then stops the previous round's name from being current.
        userFolder().deleteRecursively();
        manager.loadFactory (0);

        if (c.userPresetCurrent)
            saveUserPreset ("Mine");

        bar->saveAs();
        pumpMessages();

        auto* window = modalAlert();
        ASSERT_NE (window, nullptr);
        auto* field = window->getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), field);
        EXPECT_EQ (field->getText(), c.proposed);
        // For "Mine" the selection must be 0 to 4. If it were shorter, the typed characters would
        // join the old name instead of replacing it.
        EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getTotalNumChars()));

        // The typed name replaces the proposed one.
        pressKey (nameWindowTyped ("Vocal Take"), juce::KeyPress::returnKey);

        EXPECT_EQ (modalAlert(), nullptr);
        EXPECT_TRUE (alerts().empty()) << (alerts().empty() ? juce::String() : alerts()[0].message);
        EXPECT_TRUE (userFolder().getChildFile ("Vocal Take.brannoval-preset").existsAsFile());
        EXPECT_EQ (currentName(), "Vocal Take");
        // The checks above are EXPECTs, so a failed round gets this far with a window still open.
        // Closing it and emptying the record keeps that failure out of the next round.
        closeAllAlerts();
        alerts().clear();
    }
}

TEST_F (PresetDialogs, ReturnSavesUnderTheTypedName)
{
    bar->saveAs();
    // The spaces around the name are typed like any other character and must be gone from both the
    // file name and the current name.
    pressKey (nameWindowTyped ("  Big Drums  "), juce::KeyPress::returnKey);

    EXPECT_EQ (modalAlert(), nullptr);
    EXPECT_TRUE (alerts().empty()) << "a successful save shows nothing";
    EXPECT_TRUE (userFolder().getChildFile ("Big Drums.brannoval-preset").existsAsFile());
    EXPECT_EQ (currentName(), "Big Drums");
    EXPECT_EQ (changes, 1);
}

TEST_F (PresetDialogs, EscapeSavesNothing)
{
    bar->saveAs();
    pressKey (nameWindowTyped ("Never"), juce::KeyPress::escapeKey);

    EXPECT_EQ (modalAlert(), nullptr);
    EXPECT_FALSE (userFolder().getChildFile ("Never.brannoval-preset").exists());
    EXPECT_EQ (currentName(), "Default");
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetDialogs, TheCurrentPresetsOwnNameIsSavedOverWithoutAQuestion)
{
    const auto file = saveUserPreset ("Mine");
    setParameter ("inputGain", 0.8f);
    // The count restarts after the set-up, so the 1 expected below belongs to the save alone.
    changes = 0;

    bar->saveAs();
    pressKey (nameWindowTyped ("Mine"), juce::KeyPress::returnKey);

    EXPECT_EQ (modalAlert(), nullptr);
    EXPECT_TRUE (alerts().empty());
    EXPECT_EQ (changes, 1);
    EXPECT_FALSE (manager.isModified());
    // setParameter takes the normalised 0 to 1 value while the file holds dB, so 0.8 is converted
    // through the parameter's own range before comparing.
    EXPECT_NEAR (inputGainIn (file), processor.apvts.getParameter ("inputGain")->convertFrom0to1 (0.8f), 1.0e-3) << "the new value was written";
}

TEST_F (PresetDialogs, AnotherPresetsNameAsksBeforeReplacingIt)
{
    struct Case
    {
        const char* typed;
        const char* answer;
        bool replaced;
    };

    // "Oth:er?" cleans to "Other", so it would land on the same file and asks too.
    for (const auto& c : { Case { "Other", "Cancel", false }, Case { "Oth:er?", "Cancel", false }, Case { "Other", "Replace", true } })
    {
        SCOPED_TRACE (juce::String (c.typed) + " / " + c.answer);
        setParameter ("inputGain", 0.5f);
        const auto other = saveUserPreset ("Other");
        // "Mine" has to be saved last, which makes it the current preset. If "Other" were current,
        // saving under that name would go through without a question. The gain is then moved from
        // 0.5 to 0.8 so that a write to "Other" shows up in its file.
        saveUserPreset ("Mine");
        setParameter ("inputGain", 0.8f);
        alerts().clear();
        changes = 0;

        // Calling saveNamed directly skips the name window, so the question is the first alert
        // recorded.
        bar->saveNamed (c.typed);

        ASSERT_EQ (alerts().size(), 1u);
        EXPECT_EQ (alerts()[0].title, "Replace preset");
        EXPECT_EQ (alerts()[0].message, "\"Other\" already exists. Replace it?");
        EXPECT_EQ (alerts()[0].icon, juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (alerts()[0].buttons, juce::StringArray ("Replace", "Cancel"));
        // "Other" was saved at 0.5, which is 0 dB for this parameter. Any other reading means the
        // file was overwritten while the question was still open.
        EXPECT_NEAR (inputGainIn (other), 0.0, 1.0e-6) << "nothing written before the answer";

        auto* question = modalAlert();
        ASSERT_NE (question, nullptr);
        pressButton (*question, c.answer);

        EXPECT_EQ (modalAlert(), nullptr);
        EXPECT_EQ (currentName(), c.replaced ? "Other" : "Mine");
        EXPECT_NEAR (inputGainIn (other), c.replaced ? processor.apvts.getParameter ("inputGain")->convertFrom0to1 (0.8f) : 0.0, 1.0e-3);
        EXPECT_EQ (changes, c.replaced ? 1 : 0);
        // The record keeps alerts that have been closed, so the answered question still counts as
        // 1 and a report would make it 2.
        EXPECT_EQ (alerts().size(), 1u) << "no report after a successful replace";
    }
}

// The bar shows names in upper case: a name that differs from another preset's only in letter case
// would look the same, so it asks, and replacing leaves one file under the new name.
TEST_F (PresetDialogs, ANameInAnotherLetterCaseAsksBeforeReplacingThatPreset)
{
    struct Case
    {
        const char* answer;
        bool replaced;
    };

    for (const auto& c : { Case { "Cancel", false }, Case { "Replace", true } })
    {
        SCOPED_TRACE (c.answer);
        userFolder().deleteRecursively();
        setParameter ("inputGain", 0.5f);
        const auto existing = saveUserPreset ("Vocal Take");
        saveUserPreset ("Mine");
        setParameter ("inputGain", 0.8f);
        alerts().clear();

        bar->saveAs();
        pressKey (nameWindowTyped ("vocal take"), juce::KeyPress::returnKey);

        ASSERT_EQ (alerts().size(), 1u);
        EXPECT_EQ (alerts()[0].title, "Replace preset");
        // The question quotes the stored spelling, not the typed one, so the user sees which
        // preset is at stake.
        EXPECT_EQ (alerts()[0].message, "\"Vocal Take\" already exists. Replace it?");

        auto* question = modalAlert();
        ASSERT_NE (question, nullptr);
        pressButton (*question, c.answer);

        const auto typed = userFolder().getChildFile ("vocal take.brannoval-preset");
        juce::StringArray userPresets;

        for (const auto& entry : manager.list())
            if (entry.index < 0)
                userPresets.add (entry.name);

        // The listing is compared instead of testing whether files exist, because on a file system
        // that ignores case both spellings find the same file. StringArray compares order and
        // case, so a second leftover entry or the old spelling fails.
        EXPECT_EQ (userPresets, juce::StringArray ({ "Mine", c.replaced ? "vocal take" : "Vocal Take" }));
        EXPECT_EQ (currentName(), c.replaced ? "vocal take" : "Mine");

        if (c.replaced)
        {
            EXPECT_NEAR (inputGainIn (typed), processor.apvts.getParameter ("inputGain")->convertFrom0to1 (0.8f), 1.0e-3);
        }
    }
}

TEST_F (PresetDialogs, FailedSavesAreReported)
{
    // A folder in the way of the file, with something in it so that it cannot simply be replaced.
    ASSERT_TRUE (userFolder().getChildFile ("Taken.brannoval-preset/inside").create().wasOk());
    // A plain file used as the preset root makes it impossible to create the "Channel Strip"
    // folder beneath it.
    const auto blocker = userFolder().getSiblingFile ("not a folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    struct Case
    {
        const char* typed;
        juce::String message;
        bool blockTheRoot;
    };

    // The expected paths are built before the loop changes the root. "Is a directory" is the usual
    // system text for EISDIR on Linux and macOS, so that case depends on the platform's wording.
    const Case cases[] = {
        { "   ", "Please give the preset a name.", false },
        { "...", "Please give the preset a name.", false },
        { "Taken", "Couldn't save " + userFolder().getChildFile ("Taken.brannoval-preset").getFullPathName() + ": Is a directory.", false },
        { "Anything", "Couldn't create " + blocker.getChildFile ("Channel Strip").getFullPathName(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        alerts().clear();
        // Set in every round, so a blocked root can't carry over into a later case.
        PresetManager::rootOverride() = c.blockTheRoot ? blocker : juce::File();

        bar->saveAs();
        pressKey (nameWindowTyped (c.typed), juce::KeyPress::returnKey);

        ASSERT_EQ (alerts().size(), 1u);
        EXPECT_EQ (alerts()[0].title, "Preset");
        EXPECT_EQ (alerts()[0].message, c.message);
        EXPECT_EQ (alerts()[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (alerts()[0].buttons, juce::StringArray ("OK"));
        EXPECT_EQ (currentName(), "Default") << "the current preset stays";
        closeAllAlerts();
    }

    // The override is static and outlives this test, so it is reset before the file it pointed to
    // is deleted.
    PresetManager::rootOverride() = juce::File();
    blocker.deleteFile();
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetDialogs, DeletingTheCurrentPresetClearsTheBar)
{
    const auto file = saveUserPreset ("Mine");
    changes = 0;
    const auto entry = bar->currentUserEntry();
    ASSERT_TRUE (entry.has_value());

    bar->confirmDelete (*entry);
    ASSERT_EQ (alerts().size(), 1u);
    EXPECT_EQ (alerts()[0].title, "Delete preset");
    EXPECT_EQ (alerts()[0].message, "Delete \"Mine\"? This can't be undone.");
    EXPECT_EQ (alerts()[0].icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (alerts()[0].buttons, juce::StringArray ("Delete", "Cancel"));

    // Cancelling comes first because it must leave the file in place for the second attempt, which
    // reuses the same entry.
    pressButton (*modalAlert(), "Cancel");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (changes, 0);

    bar->confirmDelete (*entry);
    pressButton (*modalAlert(), "Delete");
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (currentName(), "");
    EXPECT_EQ (currentIndex(), -1);
    EXPECT_FALSE (manager.isModified());
    EXPECT_EQ (changes, 1);
    // The two alerts are the two questions, the cancelled one and the confirmed one.
    EXPECT_EQ (alerts().size(), 2u) << "a successful delete shows nothing";

    // The bar keeps its own copy of the shown name and refreshes it by polling, so lastName is
    // checked only after a poll has run.
    ASSERT_TRUE (waitForBarPoll());
    EXPECT_EQ (bar->lastName, "");
}

TEST_F (PresetDialogs, DeletingAnotherPresetKeepsTheCurrentOne)
{
    const auto other = saveUserPreset ("Other");
    saveUserPreset ("Mine");
    changes = 0;

    // The entry is built by hand because currentUserEntry would return "Mine". The index of -1
    // marks it as a user preset.
    bar->confirmDelete ({ "Other", -1, other, "User" });
    pressButton (*modalAlert(), "Delete");

    EXPECT_FALSE (other.exists());
    EXPECT_EQ (currentName(), "Mine");
    EXPECT_EQ (changes, 1) << "the host still hears of it";
}

TEST_F (PresetDialogs, OnlyFilesInsideThePresetFolderAreDeleted)
{
    // The file sits one level above the preset folder and has the right extension, so its location
    // is what sets it apart from a preset that may be deleted.
    const auto outside = userFolder().getParentDirectory().getChildFile ("Outside.brannoval-preset");
    ASSERT_TRUE (outside.create().wasOk());
    ASSERT_TRUE (outside.replaceWithText ("keep me"));

    bar->confirmDelete ({ "Outside", -1, outside, "User" });
    pressButton (*modalAlert(), "Delete");

    EXPECT_TRUE (outside.existsAsFile());
    // The question is still asked and the refusal follows the answer, which gives two alerts with
    // the failure second.
    ASSERT_EQ (alerts().size(), 2u);
    EXPECT_EQ (alerts()[1].title, "Preset");
    EXPECT_EQ (alerts()[1].message, "Couldn't delete " + outside.getFullPathName() + ". The folder may be read-only.");
    EXPECT_EQ (alerts()[1].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (changes, 0);
    outside.deleteFile();
}

TEST_F (PresetDialogs, ClosingADialogAfterTheBarIsGoneDoesNothing)
{
    const auto file = saveUserPreset ("Mine");
    bar->confirmDelete (*bar->currentUserEntry());
    auto* question = modalAlert();
    ASSERT_NE (question, nullptr);

    // The bar goes away while its question is still open. The answer arriving afterwards must not
    // reach into the destroyed bar, and the preset must survive even though "Delete" was pressed.
    bar = nullptr;
    pressButton (*question, "Delete");

    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (currentName(), "Mine");
}

TEST_F (PresetDialogs, ReportShowsOnlyFailures)
{
    // Callers can hand over any result without checking it first, since success opens no window.
    bar->report (juce::Result::ok());
    EXPECT_TRUE (alerts().empty());

    bar->report (juce::Result::fail ("Couldn't save /somewhere. The folder may be read-only."));
    ASSERT_EQ (alerts().size(), 1u);
    EXPECT_EQ (alerts()[0].message, "Couldn't save /somewhere. The folder may be read-only.") << "shown unchanged";
}
