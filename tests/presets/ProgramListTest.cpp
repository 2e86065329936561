/*
 * Checks the factory programs as a host sees them and the preset manager behind them: names, table
 * contents, loading, the modified state, stepping and folder names. Expected values start from the
 * parameter defaults and are overlaid with a preset's pairs, because loading resets whatever the
 * preset doesn't list. Where host traffic is counted, the HostRecorder is created after the setup,
 * so that it sees only the calls under test. The stepping tests use the user folder fixture
 * because preset files there take part in the order.
 */
#include "presets/FactoryPresets.h"
#include "tests/state/StateTestHelpers.h"

#include <set>

namespace brannoval::test
{
namespace
{
    // The position here is the program number. The names are written out rather than read from the
    // table, so reordering the table fails the tests.
    const char* const expectedProgramNames[] {
        "Default", "Kick", "Snare", "Toms", "Overheads", "Room", "Drum Bus", "Drum Smash", "Clean DI", "Crunch Rhythm",
        "Lead", "Acoustic", "Wide Doubles", "Lead Vocal", "Warm Tape Vocal", "Backing Vocals", "Spoken / Podcast",
        "DI Bass", "Bass Amp", "Tape Fat Bass", "Mix Bus Glue", "Cassette Lo-Fi", "Gentle Master Warmth"
    };

    // A few rows written out independently of the table, to catch a slip in transcribing it.
    struct PresetSpotCheck
    {
        // Values are in the parameter's own units, not normalised to 0..1. A parameter left out is
        // expected at its default, so the empty entry for program 0 checks that everything is
        // reset.
        int program;
        std::map<juce::String, float> values;
    };

    const PresetSpotCheck spotChecks[] {
        { 0, {} },
        { 5, { { "transientPosition", 0.0f }, { "compressorMode", 0.0f }, { "compressorThreshold", -32.0f }, { "compressorAttack", 2.0f }, { "compressorRelease", 1.0f }, { "sustain", 40.0f }, { "tapeSaturation", 50.0f }, { "highCut", 4.0f }, { "compressorMakeup", 9.0f }, { "outputGain", 4.5f } } },
        { 6, { { "lowMidFreq", 2.0f }, { "lowMidQ", 1.0f }, { "lowMidDynamic", 1.0f }, { "lowMidDynamicThreshold", -12.0f }, { "compressorThreshold", -18.0f }, { "compressorAttack", 7.0f }, { "compressorRelease", 2.0f }, { "punch", 15.0f }, { "lowCut", 1.0f }, { "tapeType", 2.0f }, { "tapeSaturation", 35.0f }, { "wowFlutter", 10.0f }, { "outputGain", -0.5f } } },
        { 7, { { "compressorMode", 1.0f }, { "compressorThreshold", -30.0f }, { "compressorAttack", 4.0f }, { "compressorRelease", 1.0f }, { "compressorMakeup", 8.0f }, { "punch", 20.0f }, { "tapeSaturation", 45.0f }, { "highCut", 3.0f }, { "compressorRatio", 20.0f }, { "compressorMix", 50.0f }, { "outputGain", 0.5f } } },
        { 16, { { "lowCut", 5.0f }, { "lowMidFreq", 0.5f }, { "lowMidGain", -1.0f }, { "lowMidQ", 1.2f }, { "lowMidDynamic", 1.0f }, { "lowMidDynamicThreshold", -15.0f }, { "highMidFreq", 4.0f }, { "highMidGain", 1.5f }, { "highMidQ", 2.0f }, { "highMidDynamic", 1.0f }, { "highMidDynamicThreshold", -18.0f }, { "highShelfFreq", 2.0f }, { "highShelfGain", 1.5f }, { "compressorMode", 1.0f }, { "compressorThreshold", -22.0f }, { "compressorAttack", 4.0f }, { "compressorRelease", 3.0f }, { "compressorMakeup", 4.0f }, { "tapeType", 3.0f }, { "tapeSaturation", 10.0f }, { "wowFlutter", 0.0f }, { "limit", -1.0f }, { "outputGain", 4.0f } } },
        { 20, { { "lowCut", 1.0f }, { "compressorThreshold", -10.0f }, { "compressorAttack", 6.0f }, { "compressorRelease", 2.0f }, { "tapeType", 3.0f }, { "tapeSaturation", 15.0f }, { "wowFlutter", 5.0f }, { "compressorRatio", 2.0f }, { "outputGain", 0.5f } } },
        { 21, { { "tapeType", 0.0f }, { "tapeSaturation", 70.0f }, { "wowFlutter", 60.0f }, { "highCut", 5.0f }, { "lowCut", 5.0f }, { "width", 70.0f }, { "outputGain", -2.0f } } },
    };

    std::map<juce::String, float> expectedAfterLoading (DruskStripAudioProcessor& processor,
                                                        const std::map<juce::String, float>& presetValues, float bypass)
    {
        // Used for its keys; the values are replaced just below.
        auto expected = allValues (processor);

        for (auto& [id, value] : expected)
            value = defaultOf (processor, id);

        for (const auto& [id, value] : presetValues)
            expected[id] = value;

        // Written last because loading leaves bypass alone: the caller passes the value it had
        // before the load, whatever the default is.
        expected["masterBypass"] = bypass;
        return expected;
    }

    void expectValues (DruskStripAudioProcessor& processor, const std::map<juce::String, float>& expected, const juce::String& context)
    {
        // The tolerance leaves room for float rounding.
        for (const auto& [id, value] : expected)
            EXPECT_NEAR (valueOf (processor, id), value, 1.0e-4f) << context << ": " << id;
    }

    std::map<juce::String, float> tableRow (int program)
    {
        std::map<juce::String, float> values;

        // Held in a local for the length of the loop: looping straight over
        // factoryPresets()[program].values could read from a temporary table that is already gone.
        const auto table = channelstrip::factoryPresets();

        for (const auto& [id, value] : table[static_cast<size_t> (program)].values)
            values[id] = value;

        return values;
    }
} // namespace

TEST (ProgramList, ListsTheFactoryPresetsInOrder)
{
    auto processor = makeProcessor();

    ASSERT_EQ (processor->getNumPrograms(), 23);

    for (int i = 0; i < 23; ++i)
        EXPECT_EQ (processor->getProgramName (i), expectedProgramNames[i]) << i;

    // Numbers just outside 0..22 give an empty name; they are not clamped to the nearest program.
    EXPECT_EQ (processor->getProgramName (-1), "");
    EXPECT_EQ (processor->getProgramName (23), "");

    // Renaming is accepted without effect, as the factory names are fixed.
    processor->changeProgramName (1, "Renamed");
    EXPECT_EQ (processor->getProgramName (1), "Kick");
}

TEST (ProgramList, TableHoldsEveryPairOnceAndOnlyKnownParameters)
{
    auto processor = makeProcessor();
    size_t pairs = 0;

    for (const auto& preset : channelstrip::factoryPresets())
    {
        // Starts empty for each preset: an id may occur in several presets but just once within
        // one.
        std::set<juce::String> seen;

        for (const auto& [id, value] : preset.values)
        {
            ++pairs;
            EXPECT_NE (processor->apvts.getParameter (id), nullptr) << preset.name << ": " << id;
            // A bypass entry in a preset would break the rule that loading leaves bypass as it
            // was.
            EXPECT_NE (id, "masterBypass") << preset.name;
            EXPECT_TRUE (seen.insert (id).second) << preset.name << " lists " << id << " twice";
        }
    }

    // The total catches a pair dropped from or added to a preset that has no spot check. It has to
    // be updated whenever the table gains or loses a pair.
    EXPECT_EQ (pairs, 302u);
    EXPECT_EQ (channelstrip::presetCategories(), juce::StringArray ({ "Drums", "Guitar", "Vocals", "Bass", "Mix" }));
}

TEST (ProgramList, FreshInstanceIsOnDefaultUnmodified)
{
    auto processor = makeProcessor();

    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (currentName (*processor), "Default");
    EXPECT_FALSE (processor->presetManager.isModified());
}

TEST (ProgramList, EveryProgramLoadsItsValuesWithOneGesturePerChangeAndNoNotice)
{
    // Starts at 1 because a fresh instance is already on an unmodified program 0, and asking for
    // that again does nothing.
    for (int program = 1; program < 23; ++program)
    {
        auto processor = makeProcessor();
        // Moved off its default of 0 so that a load that resets bypass can be told from one that
        // leaves it alone.
        setValue (*processor, "masterBypass", 1.0f);

        const auto row = tableRow (program);
        const auto expected = expectedAfterLoading (*processor, row, 1.0f);

        int changedParameters = 0;

        // A pair that equals the default moves nothing on a fresh instance, so no gesture is
        // expected for it.
        for (const auto& [id, value] : row)
            if (std::abs (value - defaultOf (*processor, id)) > 1.0e-6f)
                ++changedParameters;

        HostRecorder host (*processor);
        processor->setCurrentProgram (program);

        const auto context = juce::String (expectedProgramNames[program]);
        expectValues (*processor, expected, context);
        EXPECT_EQ (host.totalGestures(), changedParameters) << context;

        for (const auto& [index, count] : host.gestures)
            EXPECT_EQ (count, 1) << context << " parameter " << index;

        // The host asked for this change itself, so it isn't told about it. Stepping starts inside
        // the plug-in and does send a notice.
        EXPECT_EQ (host.programChangedNotices, 0) << context;
        EXPECT_EQ (processor->getCurrentProgram(), program);
        EXPECT_EQ (currentName (*processor), context);
        EXPECT_FALSE (processor->presetManager.isModified()) << context;
    }
}

TEST (ProgramList, SpotChecksMatchTheTable)
{
    for (const auto& check : spotChecks)
    {
        auto processor = makeProcessor();
        // Toms is loaded first so that a value left over from it would show. It also makes the
        // request for program 0 a real load, since Default is then no longer current.
        processor->setCurrentProgram (3);
        processor->setCurrentProgram (check.program);

        expectValues (*processor, expectedAfterLoading (*processor, check.values, 0.0f),
                      expectedProgramNames[check.program]);
    }
}

TEST (ProgramList, LoadingOverAnotherPresetResetsFirst)
{
    auto processor = makeProcessor();
    processor->setCurrentProgram (2); // Snare: lowCut 3, punch 40, ...

    // Created after Snare is loaded, so the counts cover the second load alone.
    HostRecorder host (*processor);
    processor->setCurrentProgram (1); // Kick: lowCut 1, punch 20, no sustain

    expectValues (*processor, expectedAfterLoading (*processor, tableRow (1), 0.0f), "Kick over Snare");

    const auto indexOf = [&] (const juce::String& id)
    { return processor->apvts.getParameter (id)->getParameterIndex(); };
    // Reading gestures[...] for a parameter that wasn't touched adds an entry of 0, which is what
    // the width check relies on. The bypass check uses count() to show that no entry exists.
    EXPECT_EQ (host.gestures[indexOf ("sustain")], 1);        // only reset
    EXPECT_EQ (host.gestures[indexOf ("lowCut")], 2);         // reset, then set
    EXPECT_EQ (host.gestures[indexOf ("compressorMode")], 2); // reset, then set back to FET
    EXPECT_EQ (host.gestures[indexOf ("width")], 0);          // neither preset moves it
    EXPECT_EQ (host.gestures.count (indexOf ("masterBypass")), 0u);
}

TEST (ProgramList, CurrentProgramAndItsReload)
{
    struct Case
    {
        const char* name;
        std::function<void (DruskStripAudioProcessor&)> arrange;
        int requested;
        // A modified preset and no preset both report 0, the same number as Default. A request for
        // 0 in that state therefore leaves the values alone, while modified preset 5 reloads when
        // 5 is asked for.
        int expectedCurrentBefore;
        bool expectReload;
    };

    // Most cases move lowGain to 6, so a reload shows by its return to the default and an ignored
    // request by its staying put.
    const Case cases[] {
        { "unchanged factory preset, same number", [] (auto& p)
          { p.setCurrentProgram (5); },
          5, 5, false },
        { "modified preset reloads its own number", [] (auto& p)
          { p.setCurrentProgram (5); setValue (p, "lowGain", 6.0f); },
          5, 0, true },
        { "modified preset ignores program 0", [] (auto& p)
          { p.setCurrentProgram (5); setValue (p, "lowGain", 6.0f); },
          0, 0, false },
        { "no preset ignores program 0", [] (auto& p)
          { p.presetManager.loaded ({}, -1, {}); setValue (p, "lowGain", 6.0f); },
          0, 0, false },
        { "no preset loads another number", [] (auto& p)
          { p.presetManager.loaded ({}, -1, {}); setValue (p, "lowGain", 6.0f); },
          4, 0, true },
        { "out of range is ignored", [] (auto& p)
          { setValue (p, "lowGain", 6.0f); },
          99, 0, false },
        { "negative is ignored", [] (auto& p)
          { setValue (p, "lowGain", 6.0f); },
          -1, 0, false },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        c.arrange (*processor);
        // Read after arrange(), so an ignored request is compared with the edited value and not
        // with the default.
        const auto lowGainBefore = valueOf (*processor, "lowGain");

        EXPECT_EQ (processor->getCurrentProgram(), c.expectedCurrentBefore) << c.name;

        HostRecorder host (*processor);
        processor->setCurrentProgram (c.requested);

        if (c.expectReload)
        {
            EXPECT_EQ (processor->getCurrentProgram(), c.requested) << c.name;
            // Holds because neither requested program, 4 or 5, sets lowGain, so the reset decides
            // its value.
            EXPECT_EQ (valueOf (*processor, "lowGain"), defaultOf (*processor, "lowGain")) << c.name;
        }
        else
        {
            EXPECT_EQ (valueOf (*processor, "lowGain"), lowGainBefore) << c.name;
            EXPECT_EQ (host.totalGestures(), 0) << c.name;
        }

        EXPECT_EQ (host.programChangedNotices, 0) << c.name;
    }
}

TEST (PresetManager, ModifiedTestUsesTheSnapshotWithATolerance)
{
    auto processor = makeProcessor();
    auto& manager = processor->presetManager;
    auto* shape = processor->apvts.getParameter ("lowShape"); // continuous: no snapping
    // The normalised value on the fresh Default. The steps below measure their offsets from it, so
    // these don't add up from step to step.
    const auto loaded = shape->getValue();

    struct Step
    {
        const char* name;
        std::function<void()> change;
        bool modified;
    };

    // The steps run in order on one processor. After the third has made the preset modified, the
    // fourth moves back to 0.5e-4 from the start and clears that: the state comes from comparing
    // with the snapshot, not from a flag that stays set. In the last step punch moves too, but
    // without a current preset there is nothing to differ from.
    const Step steps[] {
        { "bypass on", [&]
          { setValue (*processor, "masterBypass", 1.0f); },
          false },
        { "a change just under 1e-4", [&]
          { shape->setValueNotifyingHost (loaded + 0.99e-4f); },
          false },
        { "a change of 2e-4", [&]
          { shape->setValueNotifyingHost (loaded + 2.0e-4f); },
          true },
        { "moved back within 1e-4", [&]
          { shape->setValueNotifyingHost (loaded - 0.5e-4f); },
          false },
        { "no current preset", [&]
          { shape->setValueNotifyingHost (1.0f); manager.loaded ({}, -1, {}); setValue (*processor, "punch", 50.0f); },
          false },
    };

    for (const auto& s : steps)
    {
        s.change();
        EXPECT_EQ (manager.isModified(), s.modified) << s.name;
    }

    manager.loaded ("Default", 0, {});
    {
        const juce::ScopedLock scope (manager.lock);
        // Leaves the snapshot one value short. A size that doesn't match the parameters counts as
        // modified, instead of just the shared part being compared. The lock is held because the
        // manager's state is changed directly, and released before isModified() runs.
        manager.loadedValues.pop_back();
    }
    EXPECT_TRUE (manager.isModified()) << "a snapshot of another size";
}

TEST (PresetManager, FactoryLoadsLeaveBypassAlone)
{
    auto processor = makeProcessor();
    setValue (*processor, "masterBypass", 1.0f);

    for (int i = 0; i < 23; ++i)
    {
        processor->presetManager.loadFactory (i);
        ASSERT_EQ (valueOf (*processor, "masterBypass"), 1.0f) << i;
    }

    // 23 is one past the end and -1 lies before the start. Both are ignored, so program 22 from
    // the loop stays current.
    processor->presetManager.loadFactory (23);
    processor->presetManager.loadFactory (-1);
    EXPECT_EQ (currentName (*processor), "Gentle Master Warmth");
}

// Adds nothing to the user folder fixture; it gives the stepping tests a suite name of their own.
class Stepping : public UserFolderTest
{
};

TEST_F (Stepping, WalksTheListAndWrapsAndTellsTheHost)
{
    auto processor = makeProcessor();
    auto& manager = processor->presetManager;
    HostRecorder host (*processor);

    manager.step (-1);
    EXPECT_EQ (currentName (*processor), "Gentle Master Warmth") << "back from Default wraps to the last entry";
    manager.step (+1);
    EXPECT_EQ (currentName (*processor), "Default") << "forward from the last entry wraps to Default";
    manager.step (+1);
    EXPECT_EQ (currentName (*processor), "Kick");
    // One notice for each of the three steps, the two that wrap included.
    EXPECT_EQ (host.programChangedNotices, 3);

    // Index -1 means no current preset. Forward then has to give entry 0 and back entry 22, so the
    // step can't be a plain addition to the index: -1 - 1 would be -2.
    manager.loaded ({}, -1, {});
    manager.step (+1);
    EXPECT_EQ (currentName (*processor), "Default") << "with no current preset forward starts at the first";
    manager.loaded ({}, -1, {});
    manager.step (-1);
    EXPECT_EQ (currentName (*processor), "Gentle Master Warmth") << "with no current preset back starts at the last";
}

TEST_F (Stepping, PassesOverUnreadableFilesInTheDirectionOfTravel)
{
    auto processor = makeProcessor();
    auto& manager = processor->presetManager;

    // The files follow the 23 factory entries as Alpha, Broken, Charlie. The unreadable one lies
    // between two good ones, so both directions meet it.
    ASSERT_TRUE (manager.save ("Alpha").wasOk());
    writePresetFile ("Broken.brannoval-preset", "not xml at all");
    ASSERT_TRUE (manager.save ("Charlie").wasOk());

    // 22 is the last factory preset, so one step forward reaches the first file.
    manager.loadFactory (22);
    manager.step (+1);
    EXPECT_EQ (currentName (*processor), "Alpha");
    manager.step (+1);
    EXPECT_EQ (currentName (*processor), "Charlie") << "Broken is skipped";
    manager.step (-1);
    EXPECT_EQ (currentName (*processor), "Alpha") << "Broken is skipped going back";
    // The first step goes from Alpha over Broken to Charlie, the second from Charlie past the end
    // to Default.
    manager.step (+1);
    manager.step (+1);
    EXPECT_EQ (currentName (*processor), "Default") << "wraps after the last file";

    // With both good files gone, Broken is the last entry, so the search for a readable one has to
    // go on past the end of the list.
    userPresetFolder().getChildFile ("Alpha.brannoval-preset").deleteFile();
    userPresetFolder().getChildFile ("Charlie.brannoval-preset").deleteFile();
    manager.loadFactory (22);
    manager.step (+1);
    EXPECT_EQ (currentName (*processor), "Default") << "the only file is unreadable: on into the factory presets";
}

TEST_F (Stepping, ListWithoutFolderHoldsTheFactoryPresets)
{
    auto processor = makeProcessor();
    // No preset has been saved here, so a missing user folder has to give a shorter list and not
    // an error.
    const auto entries = processor->presetManager.list();

    ASSERT_EQ (entries.size(), 23u);

    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ (entries[i].name, expectedProgramNames[i]);
        EXPECT_EQ (entries[i].index, static_cast<int> (i));
        EXPECT_EQ (entries[i].source, "Factory");
        // A factory entry is identified by its index and has an empty file.
        EXPECT_EQ (entries[i].file, juce::File());
    }
}

TEST (PresetManager, FolderNamesFollowTheProduct)
{
    struct Case
    {
        const char* product;
        const char* folder;
    };

    // The leading brand word is dropped only when a name remains after it. The third case is that
    // word and a space with nothing behind them, so it is kept whole; an empty folder name would
    // mean the presets root itself.
    const Case cases[] {
        { "Brannoval Channel Strip", "Channel Strip" },
        { "Brannoval Vocal Strip", "Vocal Strip" },
        { "Brannoval ", "Brannoval " },
        { "Other Product", "Other Product" },
    };

    // The expected root is built from XDG_DATA_HOME, so the variable has to hold an absolute path
    // when the tests run.
    const auto root = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
                          .getChildFile ("Brannoval DSP/Presets");

    for (const auto& c : cases)
        EXPECT_EQ (presets::PresetManager::folderFor (c.product), root.getChildFile (c.folder)) << c.product;
}

} // namespace brannoval::test
