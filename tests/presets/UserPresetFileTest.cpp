/*
 * Exercises the plug-in's preset files through PresetManager: cleaning typed names, saving,
 * loading, listing and refusing files that cannot be used. A typical test builds a processor, sets
 * parameters or writes a document by hand, calls save or loadFile, then checks parameter values,
 * the current name and what a HostRecorder counted. The preset folder is the state that instances
 * share, so several tests read a saved file back through a second processor, whose values can only
 * have come from disk. A HostRecorder is created after the set-up, so its counts belong to the
 * call under test.
 */
#include "tests/state/StateTestHelpers.h"

#include "state/UntrustedFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brannoval::test
{
namespace
{
    const juce::String ownProduct { "Brannoval Channel Strip" };

    // Joins its arguments in as raw text, with no escaping, so a test can write repeated
    // parameters, missing values or foreign tags. The default stateVersion of 8 is the one a save
    // writes; the sibling test passes 7 to force a migration.
    juce::String presetDocument (const juce::String& rootAttributes, const juce::String& stateChildren,
                                 const juce::String& stateAttributes = "stateVersion=\"8\"")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BrannovalPreset " + rootAttributes + "><Parameters " + stateAttributes + ">" + stateChildren + "</Parameters></BrannovalPreset>\r\n";
    }

} // namespace

TEST (UserPresetFiles, LegalNameCleansWhatTheUserTyped)
{
    const auto euro = juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac"));

    // Two limits are at work: 180 bytes of UTF-8 and 128 characters. A euro sign takes 3 bytes, so
    // 100 of them are cut to 60, exactly 180 bytes, while 200 letters x stop at 128 by the
    // character count. With 59 euro signs, 177 bytes, just 3 bytes are left: "  ab" keeps "  a", "
    // ab" fits whole, and "a  b" is cut to "a  " and then loses its trailing spaces, which shows
    // that trimming must also happen after the cut. Leading dots and spaces go in any mixture.
    const std::pair<juce::String, juce::String> cases[] {
        { "  My Preset  ", "My Preset" },
        { "..hidden", "hidden" },
        { ". . name", "name" },
        { "a/b:c?d", "abcd" },
        { "q\"#@,;:<>*^|?\\/z", "qz" },
        { "...", "" },
        { "   ", "" },
        { "Spoken / Podcast", "Spoken  Podcast" },
        { juce::String::repeatedString (euro, 100), juce::String::repeatedString (euro, 60) },
        { juce::String::repeatedString ("x", 200), juce::String::repeatedString ("x", 128) },
        { juce::String::repeatedString (euro, 59) + "  ab", juce::String::repeatedString (euro, 59) + "  a" },
        { juce::String::repeatedString (euro, 59) + "a  b", juce::String::repeatedString (euro, 59) + "a" },
        { juce::String::repeatedString (euro, 59) + " ab", juce::String::repeatedString (euro, 59) + " ab" },
    };

    for (const auto& [typed, cleaned] : cases)
    {
        const auto result = presets::PresetManager::legalName (typed);
        EXPECT_EQ (result, cleaned) << typed;
        // With the 17 bytes of ".brannoval-preset" added, a name of 180 bytes makes a file name of
        // 197, below the 255 bytes that common file systems allow.
        EXPECT_LE (result.getNumBytesAsUTF8(), 180u) << typed;
    }
}

// Adds nothing to the base fixture; it exists because TEST_F takes the suite's name from the
// class.
class UserPresets : public UserFolderTest
{
};

TEST_F (UserPresets, SavingWritesTheDocumentAndMakesItCurrent)
{
    auto processor = makeProcessor();
    // The bypass is switched on so that its absence from the file below cannot be put down to a
    // default value being left out.
    setValue (*processor, "masterBypass", 1.0f);
    setValue (*processor, "lowGain", 4.5f);

    HostRecorder host (*processor);
    const auto result = processor->presetManager.save ("  Vocal Take ");
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const auto file = userPresetFolder().getChildFile ("Vocal Take.brannoval-preset");
    const auto text = file.loadFileAsString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BrannovalPreset product=\"Brannoval Channel Strip\""
                                  " name=\"Vocal Take\">\r\n"));
    // With the CR LF pairs removed, a line feed that remains must have stood without its CR.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";
    EXPECT_FALSE (text.contains ("masterBypass"));
    EXPECT_FALSE (text.contains ("DOCTYPE"));

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    ASSERT_EQ (root->getNumChildElements(), 1);
    const auto* stateElement = root->getFirstChildElement();
    EXPECT_EQ (stateElement->getTagName(), "Parameters");
    EXPECT_EQ (stateElement->getStringAttribute ("stateVersion"), "8");
    // The state has 47 parameters, as the loading test counts, and the bypass is not saved, which
    // leaves 46.
    EXPECT_EQ (stateElement->getNumChildElements(), 46);
    EXPECT_EQ (stateElement->getChildByAttribute ("id", "lowGain")->getStringAttribute ("value"), "4.5");

    // Comparing the whole folder also catches a temporary file left behind by the save.
    EXPECT_EQ (entriesOf (userPresetFolder()), juce::StringArray { "Vocal Take.brannoval-preset" });

    // The current name, index and file change together under this lock. A juce::CriticalSection is
    // re-entrant, so the manager's methods called below may take it again on this thread.
    const juce::ScopedLock scope (processor->presetManager.lock);
    EXPECT_EQ (processor->presetManager.currentName, "Vocal Take");
    // An index of -1 marks a preset that is a file and not one of the factory presets.
    EXPECT_EQ (processor->presetManager.currentIndex, -1);
    EXPECT_EQ (processor->presetManager.currentFile, file);
    EXPECT_EQ (processor->presetManager.currentUserFile(), file);
    EXPECT_FALSE (processor->presetManager.isModified());
    EXPECT_EQ (host.programChangedNotices, 1);
}

TEST_F (UserPresets, SavingAgainReplacesTheFileWhole)
{
    auto processor = makeProcessor();
    auto& manager = processor->presetManager;

    setValue (*processor, "lowGain", 4.5f);
    ASSERT_TRUE (manager.save ("Take").wasOk());
    // A second value is needed to tell a replaced file from one that was left as the first save
    // wrote it.
    setValue (*processor, "lowGain", -2.0f);
    ASSERT_TRUE (manager.save ("Take").wasOk());

    EXPECT_EQ (entriesOf (userPresetFolder()), juce::StringArray { "Take.brannoval-preset" });

    // A fresh processor starts without the saved gain, so the -2 checked below has to come from
    // the file.
    auto reader = makeProcessor();
    ASSERT_TRUE (reader->presetManager.loadFile (userPresetFolder().getChildFile ("Take.brannoval-preset")));
    EXPECT_EQ (valueOf (*reader, "lowGain"), -2.0f);
}

/** Two instances, as on two tracks, each saving one name from a thread of its own in rounds that
    start together, while a reader keeps loading the file. */
TEST_F (UserPresets, SimultaneousSavesOfOneNameLeaveOneWholePreset)
{
    constexpr int rounds = 100;
    // Both values are exact in binary, so they survive the way through text, double and float and
    // can be compared with ==.
    const std::array<float, 2> gains { -7.5f, 4.5f };
    const auto file = userPresetFolder().getChildFile ("Clash.brannoval-preset");

    std::array<std::unique_ptr<DruskStripAudioProcessor>, 2> savers { makeProcessor(), makeProcessor() };

    for (size_t i = 0; i < savers.size(); ++i)
        setValue (*savers[i], "lowGain", gains[i]);

    // The file has to exist before the reader starts, or its first reads would count as bad. This
    // is also the last fatal assertion before the threads.
    ASSERT_TRUE (savers[0]->presetManager.save ("Clash").wasOk());

    // The gain the file on disk holds, or NaN when it is missing, cut short or mixed.
    const auto gainOnDisk = [&file]
    {
        // Reads the file directly, without a PresetManager, so that checking the disk touches
        // neither saver's state.
        const auto root = state::readUntrustedXml (file, 256 * 1024);
        const auto* parameters = root != nullptr ? root->getChildByName ("Parameters") : nullptr;
        const auto* lowGain = parameters != nullptr ? parameters->getChildByAttribute ("id", "lowGain") : nullptr;
        // A non-null lowGain implies a non-null root, so testing it first makes the use of root
        // valid. NaN equals nothing, itself included, so isOneOfTheSaves turns down a damaged file
        // without a case of its own.
        return lowGain != nullptr && root->getStringAttribute ("name") == "Clash" ? static_cast<float> (lowGain->getDoubleAttribute ("value"))
                                                                                  : std::numeric_limits<float>::quiet_NaN();
    };
    const auto isOneOfTheSaves = [&gains] (float gain)
    { return gain == gains[0] || gain == gains[1]; };

    // This mutex guards round and finishedInRound. The failure and read counters are atomics
    // because they are raised without it.
    std::mutex roundLock;
    std::condition_variable roundChanged;
    int round = 0, finishedInRound = 0;
    std::array<std::atomic<int>, 2> failedSaves {};
    std::atomic<bool> saving { true };
    std::atomic<int> reads { 0 }, badReads { 0 };

    // Runs on one thread per saver. It waits until the main thread opens round r, saves once and
    // reports back. It cannot run ahead, because round stays at r until both savers have been
    // counted. Each thread uses only its own processor.
    const auto saveEachRound = [&] (size_t saver)
    {
        for (int r = 1; r <= rounds; ++r)
        {
            {
                std::unique_lock<std::mutex> scope (roundLock);
                roundChanged.wait (scope, [&]
                                   { return round >= r; });
            }

            // The save runs without roundLock; held here, the lock would make the two saves take
            // turns and the clash would never happen.
            if (savers[saver]->presetManager.save ("Clash").failed())
                ++failedSaves[saver];

            const std::scoped_lock scope (roundLock);
            ++finishedInRound;
            roundChanged.notify_all();
        }
    };

    std::thread reader ([&]
                        {
                            while (saving)
                            {
                                ++reads;

                                if (! isOneOfTheSaves (gainOnDisk()))
                                    ++badReads;
                            } });
    // From here to the joins nothing may leave the test early: destroying a std::thread that is
    // still joinable calls std::terminate. That is why failures are counted and checked
    // afterwards.
    std::thread first (saveEachRound, 0), second (saveEachRound, 1);
    std::vector<float> roundResults;

    for (int r = 1; r <= rounds; ++r)
    {
        std::unique_lock<std::mutex> scope (roundLock);
        // The count is cleared before the round opens, both under the lock, so a fast saver's
        // report cannot be wiped out.
        finishedInRound = 0;
        round = r;
        roundChanged.notify_all();
        roundChanged.wait (scope, [&]
                           { return finishedInRound == 2; });
        // Both savers have reported and the next round is not open yet, so no save is running and
        // this reads the settled result of the round.
        roundResults.push_back (gainOnDisk());
    }

    first.join();
    second.join();
    // The reader is stopped only after the savers have ended, so its reads span all the rounds.
    saving = false;
    reader.join();

    EXPECT_EQ (failedSaves[0] + failedSaves[1], 0);
    EXPECT_EQ (badReads.load(), 0) << "of " << reads.load() << " reads while saving";
    EXPECT_EQ (std::count_if (roundResults.begin(), roundResults.end(), isOneOfTheSaves), rounds)
        << "each round ends with the content of a save that reported success";
    EXPECT_EQ (entriesOf (userPresetFolder()), juce::StringArray { "Clash.brannoval-preset" });
}

// The list is read again only when the folder has changed: what another program adds or removes shows
// at the next look.
TEST_F (UserPresets, TheListShowsWhatOtherProgramsChangeInTheFolder)
{
    auto processor = makeProcessor();
    auto& manager = processor->presetManager;
    ASSERT_TRUE (manager.save ("Kept").wasOk());
    const auto folder = userPresetFolder();
    const auto kept = folder.getChildFile ("Kept.brannoval-preset");

    const auto userNames = [&manager]
    {
        juce::StringArray names;

        // Factory presets have an index of 0 or more, so a negative one picks out the files.
        for (const auto& entry : manager.list())
            if (entry.index < 0)
                names.add (entry.name);

        return names;
    };

    // Seconds from now; a file system with a clock of whole seconds leaves the nanoseconds at zero.
    const auto setFolderTime = [&folder] (time_t secondsFromNow)
    {
        timespec now {};
        ::clock_gettime (CLOCK_REALTIME, &now);
        // The pair is access time and modification time, and both are set to the same whole
        // second.
        const timespec times[2] { { now.tv_sec + secondsFromNow, 0 }, { now.tv_sec + secondsFromNow, 0 } };
        ASSERT_EQ (::utimensat (AT_FDCWD, folder.getFullPathName().toRawUTF8(), times, 0), 0);
    };

    const auto copyOfKept = [&] (const char* name)
    { ASSERT_TRUE (kept.copyFileTo (folder.getChildFile (juce::String (name) + ".brannoval-preset"))); };

    struct Case
    {
        const char* name;
        std::function<void()> change;
        juce::StringArray expected;
    };

    // The cases build on each other and must stay in this order: the second deletes the file the
    // first added, and the third expects it gone. Each one calls userNames() before its change so
    // that the manager has already read the folder once; otherwise the final look would be a first
    // read and prove nothing about noticing changes.
    const Case cases[] {
        { "a file added to a folder unchanged for an hour", [&]
          { setFolderTime (-3600); userNames(); copyOfKept ("Added"); },
          { "Added", "Kept" } },
        { "a file removed from it", [&]
          { setFolderTime (-3600); userNames(); folder.getChildFile ("Added.brannoval-preset").deleteFile(); },
          { "Kept" } },
        { "a file added in the same second as the change before, which leaves the folder's time as it was", [&]
          { setFolderTime (0); userNames(); copyOfKept ("Same Second"); setFolderTime (0); },
          { "Kept", "Same Second" } },
    };

    for (const auto& c : cases)
    {
        c.change();
        EXPECT_EQ (userNames().joinIntoString (" | "), c.expected.joinIntoString (" | ")) << c.name;
    }
}

// The bar shows names in upper case, so two files whose names differ only in case would look alike.
TEST_F (UserPresets, ANameInAnotherCaseReplacesThatPreset)
{
    const auto utf8 = [] (const char* text)
    { return juce::String (juce::CharPointer_UTF8 (text)); };

    struct Case
    {
        juce::String first, second;
    };

    // The second pair is "Óscar" and "óSCAR", so the comparison has to fold letters outside ASCII
    // as well.
    for (const auto& c : { Case { "Kick Drum", "kick drum" }, Case { utf8 ("\xc3\x93scar"), utf8 ("\xc3\xb3SCAR") } })
    {
        SCOPED_TRACE (c.second);
        // The files of the previous pair would otherwise turn up in the folder listing below.
        userPresetFolder().deleteRecursively();
        auto processor = makeProcessor();
        setValue (*processor, "lowGain", 1.0f);
        ASSERT_TRUE (processor->presetManager.save (c.first).wasOk());
        // A bystander whose name does not match: it must survive, and being saved in between, it
        // makes the last save replace a preset that is no longer the current one.
        ASSERT_TRUE (processor->presetManager.save ("Other").wasOk());
        setValue (*processor, "lowGain", 2.0f);
        ASSERT_TRUE (processor->presetManager.save (c.second).wasOk());

        EXPECT_EQ (entriesOf (userPresetFolder()).joinIntoString (" | "), "Other.brannoval-preset | " + c.second + ".brannoval-preset");
        EXPECT_EQ (currentName (*processor), c.second);

        auto reader = makeProcessor();
        // Reading 2 back proves that the file under the new spelling holds the second save and is
        // not just the first file renamed.
        ASSERT_TRUE (reader->presetManager.loadFile (userPresetFolder().getChildFile (c.second + ".brannoval-preset")));
        EXPECT_EQ (valueOf (*reader, "lowGain"), 2.0f);
    }
}

TEST_F (UserPresets, SavingFailuresSayWhyAndChangeNothing)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        const char* typed;
        juce::String message;
    };

    const auto folder = userPresetFolder();
    const auto blocked = folder.getChildFile ("Blocked.brannoval-preset");

    // The name cases fail before any file is involved. For the folder case a plain file takes the
    // folder's place. For the last case a directory with a file inside stands where the preset
    // should go, so it cannot be replaced by a file and the system's own reason ends the message.
    const Case cases[] {
        { "empty name", [] {}, " .. ", "Please give the preset a name." },
        { "factory name", [] {}, "Kick", "\"Kick\" is the name of a factory preset. Please choose another name." },
        { "former factory name", [] {}, "Punchy Snare",
          "\"Punchy Snare\" is the name of a factory preset. Please choose another name." },
        { "folder cannot be created", [=]
          { folder.getParentDirectory().createDirectory(); folder.replaceWithText ("a file"); },
          "Take", "Couldn't create " + folder.getFullPathName() },
        { "file cannot be written", [=]
          { blocked.getChildFile ("inside").create(); },
          "Blocked",
          "Couldn't save " + blocked.getFullPathName() + ": Is a directory." },
    };

    for (const auto& c : cases)
    {
        // An earlier case may have left either a directory or a plain file at this path, and each
        // case arranges its own obstacle from nothing.
        folder.deleteRecursively();
        folder.deleteFile();
        c.arrange();

        auto processor = makeProcessor();
        // Program 4 is "Overheads", a known current preset that a failed save has to leave in
        // place.
        processor->setCurrentProgram (4);
        HostRecorder host (*processor);

        const auto result = processor->presetManager.save (c.typed);

        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_EQ (result.getErrorMessage(), c.message) << c.name;
        EXPECT_EQ (currentName (*processor), "Overheads") << c.name;
        EXPECT_EQ (host.programChangedNotices, 0) << c.name;

        // The folder may be absent or a plain file here. Where it is a directory, only the
        // obstacle itself may be in it, so a half-written or temporary file fails the test.
        if (folder.isDirectory())
        {
            for (const auto& name : entriesOf (folder))
                EXPECT_EQ (name, "Blocked.brannoval-preset") << c.name;
        }
    }

    folder.deleteFile();
}

TEST_F (UserPresets, LoadingKeepsTheBypassAndResetsWhatTheFileLacks)
{
    for (const auto bypass : { 0.0f, 1.0f })
    {
        // The file gives the bypass twice, both times opposite to the present setting: "1" when it
        // is off and "0" when it is on. If either entry were applied, the check below would see
        // it.
        const auto file = writePresetFile ("Partial.brannoval-preset",
                                           presetDocument ("product=\"Brannoval Channel Strip\" name=\"Partial\"",
                                                           param ("lowGain", "-3") + param ("masterBypass", bypass > 0 ? "0" : "1") + param ("masterBypass", bypass > 0 ? "0" : "1")));
        auto processor = makeProcessor();
        // Starting from a factory preset moves parameters away from their defaults, so a reset of
        // those the file lacks can be seen.
        processor->setCurrentProgram (13);
        setValue (*processor, "masterBypass", bypass);

        HostRecorder host (*processor);
        ASSERT_TRUE (processor->presetManager.loadFile (file));

        for (const auto& [id, value] : allValues (*processor))
        {
            const auto expected = id == "lowGain" ? -3.0f : id == "masterBypass" ? bypass
                                                                                 : defaultOf (*processor, id);
            EXPECT_EQ (value, expected) << id << " with bypass " << bypass;
        }

        // Loading one of the product's own presets sets values without gestures, unlike a
        // sibling's file, which is applied as gestures.
        EXPECT_EQ (host.totalGestures(), 0);
        EXPECT_EQ (host.changes.size(), 47u) << "every parameter is announced to the host";
        // Loading a file sends no program-change notice, whereas a successful save sends one.
        EXPECT_EQ (host.programChangedNotices, 0);
        EXPECT_EQ (currentName (*processor), "Partial");
        EXPECT_FALSE (processor->presetManager.isModified());
    }
}

TEST_F (UserPresets, TheNameIsTheFileName)
{
    auto processor = makeProcessor();
    ASSERT_TRUE (processor->presetManager.save ("Original").wasOk());

    const auto original = userPresetFolder().getChildFile ("Original.brannoval-preset");
    const auto copy = userPresetFolder().getChildFile ("Copy of Original.brannoval-preset");
    // The copy still says name="Original" inside, so the result shows which of the two names wins.
    ASSERT_TRUE (original.copyFileTo (copy));

    // An empty name attribute is no reason to refuse the file, since the name is taken from the
    // file itself.
    const auto noName = writePresetFile ("No Name.brannoval-preset",
                                         presetDocument ("product=\"Brannoval Channel Strip\" name=\"\"", {}));

    for (const auto& file : { copy, noName })
    {
        ASSERT_TRUE (processor->presetManager.loadFile (file));
        EXPECT_EQ (currentName (*processor), file.getFileNameWithoutExtension());
        EXPECT_EQ (processor->presetManager.currentUserFile(), file);
    }
}

TEST_F (UserPresets, FilesThatCannotBeUsedAreRefusedAndChangeNothing)
{
    const auto folder = userPresetFolder();
    folder.createDirectory();

    // Loadable as it stands. The cases below that alter it change one thing each, so a refusal can
    // be traced to that change.
    const auto valid = presetDocument ("product=\"Brannoval Channel Strip\" name=\"x\"", param ("lowGain", "-3"));
    const auto at = [&] (const char* name)
    { return folder.getChildFile (name); };

    struct Case
    {
        juce::String name;
        std::function<juce::File()> make;
    };

    // The make functions run later, in the loop below, and refer to folder, valid and at, which
    // live until the test ends. The "larger" case only appends spaces, which XML allows after the
    // root, so size alone can refuse it. The "cut short" case ends after 80 characters, inside the
    // product attribute at "Brannoval Chan". The entity case declares an external entity on
    // /dev/zero and uses it in the name, so expanding it would read without end.
    std::vector<Case> cases {
        { "missing", [&]
          { return at ("Missing.brannoval-preset"); } },
        { "folder", [&]
          { at ("Folder.brannoval-preset").createDirectory(); return at ("Folder.brannoval-preset"); } },
        { "pipe", [&]
          { ::mkfifo (at ("Pipe.brannoval-preset").getFullPathName().toRawUTF8(), 0600); return at ("Pipe.brannoval-preset"); } },
        { "device", [&]
          { juce::File ("/dev/zero").createSymbolicLink (at ("Zero.brannoval-preset"), true); return at ("Zero.brannoval-preset"); } },
        { "larger than 256 KiB", [&]
          { at ("Big.brannoval-preset").replaceWithText (valid + juce::String::repeatedString (" ", 256 * 1024)); return at ("Big.brannoval-preset"); } },
        { "empty", [&]
          { at ("Empty.brannoval-preset").create(); return at ("Empty.brannoval-preset"); } },
        { "not XML", [&]
          { at ("Text.brannoval-preset").replaceWithText ("lowGain = -3"); return at ("Text.brannoval-preset"); } },
        { "cut short", [&]
          { at ("Cut.brannoval-preset").replaceWithText (valid.substring (0, 80)); return at ("Cut.brannoval-preset"); } },
        { "another root", [&]
          { at ("Root.brannoval-preset").replaceWithText (valid.replace ("BrannovalPreset", "OtherPreset")); return at ("Root.brannoval-preset"); } },
        { "no state element", [&]
          { at ("NoState.brannoval-preset").replaceWithText ("<BrannovalPreset product=\"Brannoval Channel Strip\"/>"); return at ("NoState.brannoval-preset"); } },
        { "no product", [&]
          { at ("NoProduct.brannoval-preset").replaceWithText (valid.replace ("product=\"Brannoval Channel Strip\"", "")); return at ("NoProduct.brannoval-preset"); } },
        { "product in other case", [&]
          { at ("Case.brannoval-preset").replaceWithText (valid.replace ("Channel Strip", "channel strip")); return at ("Case.brannoval-preset"); } },
        { "another product", [&]
          { at ("Other.brannoval-preset").replaceWithText (valid.replace ("Channel Strip", "Vocal Strip")); return at ("Other.brannoval-preset"); } },
        { "entities", [&]
          { at ("Entity.brannoval-preset").replaceWithText ("<!DOCTYPE p [<!ENTITY z SYSTEM \"/dev/zero\">]>" + valid.replace ("name=\"x\"", "name=\"&z;\"")); return at ("Entity.brannoval-preset"); } },
    };

    // Each over-long form of a zero, in the name and in a value: not UTF-8, though the framework's own
    // check lets them through.
    for (const std::string zero : { "\xC0\x80", "\xE0\x80\x80", "\xF0\x80\x80\x80" })
    {
        // Each form is tried in two places: in the preset's name, as "Def", the zero, then "ault",
        // and straight after the -3 of the gain. The three forms make six cases.
        for (const auto& [where, from, to] : { std::tuple { "name", "name=\"x\"", "name=\"Def" + zero + "ault\"" },
                                               std::tuple { "value", "value=\"-3", "value=\"-3" + zero } })
        {
            auto bytes = valid.toStdString();
            // Done on plain bytes, so the malformed sequence reaches the disk exactly as written.
            // If the searched text were absent, find would return npos and replace would throw
            // std::out_of_range, so a change in how the documents are written cannot pass
            // unnoticed.
            bytes.replace (bytes.find (from), std::strlen (from), to);
            const auto file = at (("OverLong" + std::to_string (zero.size()) + where + ".brannoval-preset").c_str());
            // The file and its bytes are captured by value because the case runs after this
            // iteration's variables are gone.
            cases.push_back ({ "over-long zero of " + juce::String (zero.size()) + " bytes in the " + where, [file, bytes]
                               { file.replaceWithData (bytes.data(), bytes.size()); return file; } });
        }
    }

    for (const auto& c : cases)
    {
        const auto file = c.make();
        auto processor = makeProcessor();
        // Program 9, "Crunch Rhythm", gives values and a name that a refused file must leave
        // untouched.
        processor->setCurrentProgram (9);
        const auto before = allValues (*processor);

        // A hang guard: a refusal takes milliseconds, a few hundred on a fully loaded machine, while a
        // pipe, a device or an entity that is read would not return at all.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE (processor->presetManager.loadFile (file)) << c.name;
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5)) << c.name;

        EXPECT_EQ (allValues (*processor), before) << c.name;
        EXPECT_EQ (currentName (*processor), "Crunch Rhythm") << c.name;
    }

    // The limit itself is allowed, and the root's letter case does not matter.
    const auto exact = valid.replace ("BrannovalPreset", "brannovalpreset");
    // The padding fills the document up to exactly 262144 bytes. The count holds because the text
    // is ASCII and its lines already end in CR LF, the line ending replaceWithText writes by
    // default.
    at ("Exact.brannoval-preset").replaceWithText (exact + juce::String::repeatedString (" ", 256 * 1024 - static_cast<int> (exact.getNumBytesAsUTF8())));
    ASSERT_EQ (at ("Exact.brannoval-preset").getSize(), 256 * 1024);

    auto processor = makeProcessor();
    EXPECT_TRUE (processor->presetManager.loadFile (at ("Exact.brannoval-preset")));
    EXPECT_EQ (valueOf (*processor, "lowGain"), -3.0f);
}

TEST_F (UserPresets, CurrentUserFileOnlyInsideTheFolder)
{
    auto processor = makeProcessor();
    auto& manager = processor->presetManager;
    ASSERT_TRUE (manager.save ("Kept").wasOk());

    // The parent of the preset folder: close by, but not inside, so a mere comparison of leading
    // path parts has to get this right too.
    const auto outside = userPresetFolder().getParentDirectory().getChildFile ("Outside.brannoval-preset");
    ASSERT_TRUE (userPresetFolder().getChildFile ("Kept.brannoval-preset").copyFileTo (outside));

    ASSERT_TRUE (manager.loadFile (outside));
    // The file loads and lends its name, yet it is not reported as a user preset, which takes a
    // place inside the folder.
    EXPECT_EQ (manager.currentUserFile(), juce::File());
    EXPECT_EQ (currentName (*processor), "Outside");

    ASSERT_TRUE (manager.loadFile (userPresetFolder().getChildFile ("Kept.brannoval-preset")));
    userPresetFolder().getChildFile ("Kept.brannoval-preset").deleteFile();
    // The file has to exist still at the time of asking. The current name stays, since the loaded
    // sound has not changed.
    EXPECT_EQ (manager.currentUserFile(), juce::File());
    EXPECT_EQ (currentName (*processor), "Kept");

    outside.deleteFile();
}

TEST_F (UserPresets, SiblingFilesApplyWhatFitsAsGestures)
{
    auto processor = makeProcessor();
    // A second manager works on the same parameters, because this test needs its own list of
    // products. The plug-in's own name is in that list and must be dropped from siblingProducts.
    presets::PresetManager manager (processor->apvts, 8, DruskStripAudioProcessor::migrateSettings, ownProduct,
                                    { "Brannoval Vocal Strip", ownProduct }, {});
    EXPECT_EQ (manager.siblingProducts, juce::StringArray { "Brannoval Vocal Strip" });

    const auto siblingFolder = presets::PresetManager::folderFor ("Brannoval Vocal Strip");
    siblingFolder.createDirectory();
    const auto file = siblingFolder.getChildFile ("Airy.brannoval-preset");
    // Each entry tests one rule. The range of lowGain ends at 12, so 12.0005 is taken as 12, while
    // 13 for inputGain is skipped, not clamped. "nan" and a missing value are skipped, and so is
    // the bypass. The threshold of -5 becomes -15 on the way from version 7.
    file.replaceWithText (presetDocument ("product=\"Brannoval Vocal Strip\" name=\"Airy\"",
                                          param ("highShelfGain", "3") + param ("lowGain", "12.0005") + param ("inputGain", "13") + param ("outputGain", "nan") + "<PARAM id=\"tapeMix\"/>" + param ("vocalDeEss", "4") + param ("masterBypass", "1") + param ("highDynamicThreshold", "-5") + "<Other id=\"punch\" value=\"30\"/>",
                                          "stateVersion=\"7\""));

    // Set away from where a fresh processor starts and not mentioned in the file, to show that a
    // sibling's preset does not reset what it lacks.
    setValue (*processor, "width", 130.0f);
    HostRecorder host (*processor);
    ASSERT_TRUE (manager.loadFile (file));

    const auto indexOf = [&] (const juce::String& id)
    { return processor->apvts.getParameter (id)->getParameterIndex(); };

    EXPECT_EQ (valueOf (*processor, "highShelfGain"), 3.0f);
    EXPECT_EQ (valueOf (*processor, "lowGain"), 12.0f) << "within 0.001 of the range";
    EXPECT_EQ (valueOf (*processor, "highDynamicThreshold"), -15.0f) << "migrated from version 7";
    EXPECT_EQ (valueOf (*processor, "punch"), 30.0f) << "any tag counts";
    EXPECT_EQ (valueOf (*processor, "inputGain"), 0.0f) << "outside the range: skipped";
    EXPECT_EQ (valueOf (*processor, "outputGain"), 0.0f);
    EXPECT_EQ (valueOf (*processor, "tapeMix"), 100.0f);
    EXPECT_EQ (valueOf (*processor, "masterBypass"), 0.0f);
    EXPECT_EQ (valueOf (*processor, "width"), 130.0f) << "unmentioned parameters keep their values";
    EXPECT_EQ (host.gestures[indexOf ("highShelfGain")], 1);
    // Four entries were applied: highShelfGain, lowGain, highDynamicThreshold and punch. The
    // skipped ones must not open a gesture either, or a host would record a change that did not
    // happen.
    EXPECT_EQ (host.totalGestures(), 4);

    const juce::ScopedLock scope (manager.lock);
    EXPECT_EQ (manager.currentName, "Airy");
    EXPECT_EQ (manager.currentFile, file);

    // Called with the lock held, which works because the same thread may enter it again.
    const auto entries = manager.list();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].source, "Brannoval Vocal Strip");
    EXPECT_EQ (entries[0].name, "Airy");

    siblingFolder.deleteRecursively();
}

TEST_F (UserPresets, ListOrdersFilesAfterTheFactoryPresetsIgnoringCase)
{
    auto processor = makeProcessor();
    auto& manager = processor->presetManager;
    const auto utf8 = [] (const char* text)
    { return juce::String (juce::CharPointer_UTF8 (text)); };

    // "Óscar" and "ómega" start with the same letter in two cases, outside ASCII, which the
    // "C" locale of a test process does not fold.
    for (const auto& name : { juce::String ("Zulu"), juce::String ("beta"), juce::String ("A"), juce::String ("Broken"),
                              juce::String ("zeta"), juce::String ("Alpha"),
                              utf8 ("\xc3\x93scar"), utf8 ("\xc3\xb3mega") })
        ASSERT_TRUE (manager.save (name).wasOk()) << name;

    // Saving replaces a name in another case; a file made outside the plug-in still stands beside it.
    ASSERT_TRUE (userPresetFolder().getChildFile ("Alpha.brannoval-preset").copyFileTo (userPresetFolder().getChildFile ("alpha.brannoval-preset")));

    // Neither may be listed: a directory does not count even with the right extension, nor does a
    // file with another one.
    userPresetFolder().getChildFile ("Nested.brannoval-preset").createDirectory();
    userPresetFolder().getChildFile ("notes.txt").replaceWithText ("not a preset");

    const auto entries = manager.list();
    // 23 factory presets, 0 to 22, come first, then nine files: the eight saved and the copy
    // "alpha".
    ASSERT_EQ (entries.size(), 32u);

    juce::StringArray names;

    for (size_t i = 23; i < entries.size(); ++i)
    {
        names.add (entries[i].name);
        EXPECT_EQ (entries[i].index, -1);
        EXPECT_EQ (entries[i].source, "User");
        EXPECT_EQ (entries[i].file.getFileName(), entries[i].name + ".brannoval-preset");
    }

    // Case decides only between names that are otherwise equal, so "Alpha" stands before "alpha".
    // The accented names follow "Zulu", with "ómega" before "Óscar" because m comes before s once
    // the first letters are folded.
    const juce::StringArray expected { "A", "Alpha", "alpha", "beta", "Broken", "zeta", "Zulu",
                                       utf8 ("\xc3\xb3mega"), utf8 ("\xc3\x93scar") };
    EXPECT_EQ (names, expected);

    // The arrows walk the same order, and names that differ only in case stay two presets.
    manager.loadFactory (22);

    // Starting from the last factory preset, the first step has to cross into the files.
    for (const auto& name : expected)
    {
        manager.step (+1);
        EXPECT_EQ (currentName (*processor), name);
    }
}

/** Preset files whose names are bytes that are not UTF-8, made and removed without the framework,
    which cannot represent them. */
class BadlyNamedPresets : public UserFolderTest
{
protected:
    void SetUp() override
    {
        UserFolderTest::SetUp();
        userPresetFolder().createDirectory();
    }

    // The files are removed through unlink, by their raw bytes, before the base class tears down.
    void TearDown() override
    {
        for (const auto& name : badNames)
            ::unlink ((userPresetFolder().getFullPathName().toStdString() + "/" + name).c_str());

        UserFolderTest::TearDown();
    }

    // Fills the badly named files with the given content. With a valid preset as content, only the
    // name can be the reason for leaving a file out.
    void writeBadlyNamed (const juce::String& content)
    {
        for (const auto& name : badNames)
        {
            const auto path = userPresetFolder().getFullPathName().toStdString() + "/" + name;
            auto* file = std::fopen (path.c_str(), "wb");
            ASSERT_NE (file, nullptr) << path;
            std::fwrite (content.toRawUTF8(), 1, content.getNumBytesAsUTF8(), file);
            std::fclose (file);
        }
    }

    // An overlong NUL, an overlong "/", a surrogate half, a value above U+10FFFF, a stray byte and a
    // sequence cut short.
    const std::vector<std::string> badNames { "\xc0\x80.brannoval-preset", "\xe0\x80\xaf.brannoval-preset",
                                              "\xed\xa0\x80.brannoval-preset", "\xf4\x90\x80\x80.brannoval-preset",
                                              "Bad\xff.brannoval-preset", "Cut\xe2\x82.brannoval-preset" };
};

TEST_F (BadlyNamedPresets, AreLeftOutOfTheListAndOfRestoredStates)
{
    auto processor = makeProcessor();
    auto& manager = processor->presetManager;
    ASSERT_TRUE (manager.save ("Good").wasOk());
    // The name is "Łódź". Its d is written as \x64 because a plain d after \xb3 would be read as
    // another digit of that escape. It shows that proper UTF-8 outside ASCII is still listed.
    const auto polish = juce::String (juce::CharPointer_UTF8 ("\xc5\x81\xc3\xb3\x64\xc5\xba"));
    ASSERT_TRUE (manager.save (polish).wasOk());
    const auto good = userPresetFolder().getChildFile ("Good.brannoval-preset");
    writeBadlyNamed (good.loadFileAsString());

    const auto entries = manager.list();
    // 23 factory presets and the two well-named files.
    ASSERT_EQ (entries.size(), 25u);
    EXPECT_EQ (entries[23].name, "Good");
    EXPECT_EQ (entries[24].name, polish);

    auto restored = makeProcessor();
    // The state gives just the preset's name, so restoring it has to find the matching file in a
    // folder that also holds the badly named ones.
    restoreXml (*restored, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters stateVersion=\"8\" preset=\"Good\"/>");
    const juce::ScopedLock scope (restored->presetManager.lock);
    EXPECT_EQ (restored->presetManager.currentName, "Good");
    EXPECT_EQ (restored->presetManager.currentFile, good);
}

} // namespace brannoval::test
