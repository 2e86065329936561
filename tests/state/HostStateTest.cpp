/*
 * Checks what an instance saves for its host and how it takes such a block back. A block is the
 * four bytes VC2!, a little-endian 32-bit text length, the state as UTF-8 XML and a closing zero
 * byte. Tests either pass a block from saveState to restore on a second instance, or build XML
 * text with stateWith and param and feed it in. Where nothing may change, a Snapshot taken before
 * the restore is compared with one taken after it. The last tests call the number writer and the
 * XML loader directly.
 */
#include "StateTestHelpers.h"

#include "state/StateXml.h"
#include "tests/support/CommaDecimalLocale.h"
#include "tests/support/ParameterTable.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace brannoval::test
{
namespace
{
    // A fresh instance, parameters in the order the value tree keeps them (ascending IDs), each at
    // its default as the tree writes a number.
    std::vector<std::pair<juce::String, juce::String>> makeFreshParameterTexts()
    {
        std::vector<std::pair<juce::String, juce::String>> texts;

        for (const auto& row : hostOrder)
            texts.emplace_back (row.id, juce::var (static_cast<double> (row.defaultValue)).toString());

        // hostOrder need not be sorted by ID, and the expected block is compared as text, so a
        // wrong order here would fail it.
        std::sort (texts.begin(), texts.end(), [] (const auto& a, const auto& b)
                   { return a.first.compare (b.first) < 0; });
        return texts;
    }

    const auto freshParameterTexts = makeFreshParameterTexts();

    juce::String freshStateText()
    {
        // Written out as literal text instead of being asked from the code under test, so any
        // change to attribute names, their order or the spacing shows as a difference.
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters stateVersion=\"8\" preset=\"Default\" "
                           "presetModified=\"0\" outputMeter=\"dBFS\" outputMeterSource=\"OUT\">");

        for (const auto& [id, value] : freshParameterTexts)
            text << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";

        return text + "</Parameters>";
    }

    juce::String stateWith (const juce::String& rootAttributes, const juce::String& children)
    {
        // Puts both arguments into the text as they are, without escaping, so callers can also
        // write markup that is wrong on purpose.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters " + rootAttributes + ">" + children + "</Parameters>";
    }

    /** The state element of a saved block. */
    std::unique_ptr<juce::XmlElement> savedElement (DruskStripAudioProcessor& processor)
    {
        const auto block = saveState (processor);
        // Skips the 8 header bytes and leaves out the closing zero: of a block of 3009 bytes, 3000
        // are text. The result is null when the text does not parse, so a caller has to test it
        // before use.
        return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9));
    }

    /** What an instance holds beyond its parameter values. */
    struct Snapshot
    {
        // Compared exactly, without a tolerance. A NaN among them would make a snapshot differ
        // even from itself, so it cannot pass as unchanged.
        std::map<juce::String, float> values;
        juce::String presetName;
        int presetIndex;
        bool modified;
        int meterMode, meterSource;

        static Snapshot of (DruskStripAudioProcessor& processor)
        {
            // Filled by position, so the order has to follow the member declarations; presetIndex
            // and the two meter fields are ints and would swap without a compile error.
            return { allValues (processor), currentName (processor), currentIndex (processor),
                     processor.presetManager.isModified(), processor.outputMeterMode.load(), processor.outputMeterSource.load() };
        }

        bool operator== (const Snapshot& other) const
        {
            return values == other.values && presetName == other.presetName && presetIndex == other.presetIndex && modified == other.modified && meterMode == other.meterMode && meterSource == other.meterSource;
        }
    };

    /** An instance moved away from every default, so that a restore that changes anything shows. */
    std::unique_ptr<DruskStripAudioProcessor> instanceWithState()
    {
        auto processor = makeProcessor();
        // The program comes first because it sets parameters itself and could overwrite the two
        // values set by hand below.
        processor->setCurrentProgram (13);
        setValue (*processor, "lowGain", 4.5f);
        setValue (*processor, "compressorAttack", 2.37f);
        // Both meter settings are the opposite of a fresh instance's, which has dBFS (1) and OUT
        // (0).
        processor->outputMeterMode = 0;
        processor->outputMeterSource = 1;
        return processor;
    }

    void expectAllParametersUsable (DruskStripAudioProcessor& processor, const juce::String& context)
    {
        for (auto* parameter : processor.getParameters())
        {
            // The limits and the ID come from the ranged type, so the check relies on every
            // parameter of the processor deriving from it.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto value = valueOf (processor, ranged->paramID);
            const auto& range = ranged->getNormalisableRange();

            EXPECT_TRUE (std::isfinite (value)) << context << ": " << ranged->paramID;
            EXPECT_GE (value, range.start) << context << ": " << ranged->paramID;
            EXPECT_LE (value, range.end) << context << ": " << ranged->paramID;
            // The normalised value the host reads is kept apart from the stored one checked above,
            // so it is tested on its own.
            EXPECT_TRUE (std::isfinite (ranged->getValue())) << context << ": " << ranged->paramID;
        }
    }
} // namespace

TEST (HostState, FreshInstanceWritesTheExpectedBlock)
{
    auto processor = makeProcessor();
    const auto block = saveState (*processor);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    const auto expectedText = freshStateText();

    // Nine bytes besides the text: four of magic, four of length and the closing zero. An
    // assertion, because the checks below take offsets from this size.
    ASSERT_EQ (block.getSize(), expectedText.getNumBytesAsUTF8() + 9);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (block.getData()), 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), static_cast<juce::uint32> (block.getSize() - 9));
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (block.getSize() - 9)),
               expectedText);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
}

TEST (HostState, StateElementListsEveryParameterInIdOrder)
{
    auto processor = makeProcessor();
    const auto element = state::toXml (processor->apvts, 8);

    EXPECT_EQ (element->getTagName(), "Parameters");
    EXPECT_EQ (element->getStringAttribute ("stateVersion"), "8");
    ASSERT_EQ (element->getNumChildElements(), 47);

    size_t i = 0;

    for (auto* child : element->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        // The position of the attributes matters, not just their presence, because the saved block
        // is compared as a whole text.
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getStringAttribute ("id"), freshParameterTexts[i++].first);
    }
}

TEST (HostState, RoundTripRestoresValuesPresetFlagAndMeters)
{
    struct Case
    {
        const char* name;
        std::function<void (DruskStripAudioProcessor&)> arrange;
        const char* presetName;
        int presetIndex;
        // A change of masterBypass alone does not count as a modification, nor does moving punch
        // while no preset is loaded (index -1).
        bool modified;
        // What the host is told: the index of an unmodified factory preset, otherwise 0. Room has
        // index 5, but once width is changed the program reads 0.
        int program;
    };

    const Case cases[] {
        { "fresh", [] (auto&) {}, "Default", 0, false, 0 },
        { "factory preset", [] (auto& p)
          { p.setCurrentProgram (7); },
          "Drum Smash", 7, false, 7 },
        { "modified factory preset", [] (auto& p)
          { p.setCurrentProgram (5); setValue (p, "width", 120.0f); },
          "Room", 5, true, 0 },
        { "no preset", [] (auto& p)
          { p.presetManager.loaded ({}, -1, {}); setValue (p, "punch", -35.0f); },
          "", -1, false, 0 },
        { "meters VU and IN, bypassed", [] (auto& p)
          { p.outputMeterMode = 0; p.outputMeterSource = 1; setValue (p, "masterBypass", 1.0f); },
          "Default", 0, false, 0 },
    };

    for (const auto& c : cases)
    {
        auto original = makeProcessor();
        setValue (*original, "compressorAttack", 2.37f);
        // Clears the modified flag that the change above has set; without it the fresh case would
        // expect false and find true.
        original->presetManager.loaded ("Default", 0, {});
        c.arrange (*original);

        auto copy = makeProcessor();
        restore (*copy, saveState (*original));

        const auto before = Snapshot::of (*original);
        const auto after = Snapshot::of (*copy);
        EXPECT_EQ (after.values, before.values) << c.name;
        EXPECT_EQ (after.presetName, c.presetName) << c.name;
        EXPECT_EQ (after.presetIndex, c.presetIndex) << c.name;
        EXPECT_EQ (after.modified, c.modified) << c.name;
        EXPECT_EQ (after.meterMode, before.meterMode) << c.name;
        EXPECT_EQ (after.meterSource, before.meterSource) << c.name;
        EXPECT_EQ (copy->getCurrentProgram(), c.program) << c.name;
    }
}

// A host may set any normalised value, also one between a switch's or a choice's steps; the stored
// value snaps, but the host goes on showing what it set until the plug-in tells it otherwise.
TEST (HostState, RestoringAStateShowsTheHostTheStoredValues)
{
    struct Case
    {
        const char* id;
        // In the first three cases this snaps to the value already stored. With transientOn at
        // 0.52 the restore therefore finds no difference in the stored value, and still has to
        // correct what the host shows.
        float normalisedBetweenSteps;
    };

    const Case cases[] {
        { "transientOn", 0.52f },    // on, as stored
        { "compressorMode", 0.23f }, // the first choice, as stored
        { "lowDynamic", 0.11f },     // off, as stored
        { "tapeType", 0.49f },       // a continuous position, which the state itself restores
    };

    auto processor = makeProcessor();
    const auto saved = saveState (*processor);

    for (const auto& c : cases)
    {
        auto* parameter = processor->apvts.getParameter (c.id);
        const auto stored = parameter->getValue();
        parameter->setValueNotifyingHost (c.normalisedBetweenSteps);

        restore (*processor, saved);

        EXPECT_NEAR (parameter->getValue(), stored, 1.0e-6f) << c.id;
        EXPECT_NEAR (parameter->getValue(), parameter->convertTo0to1 (valueOf (*processor, c.id)), 1.0e-6f) << c.id;
    }
}

// Every way of loading settings leaves each switch exactly off or on and each choice exactly on one of
// its steps, also one a host had set between steps with the meaning the load gives it (or keeps, as a
// program change keeps the bypass): a host would otherwise read back a value that was never saved.
TEST_F (UserFolderTest, EveryLoadLeavesEverySwitchAndChoiceOnAStep)
{
    const auto isStepped = [] (juce::AudioProcessorParameter* parameter)
    {
        return dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr || dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr;
    };

    struct Case
    {
        const char* path;
        std::function<void (DruskStripAudioProcessor&)> load;
    };

    auto source = makeProcessor();
    source->setCurrentProgram (3);
    setValue (*source, "masterBypass", 1.0f);
    const auto saved = saveState (*source);
    ASSERT_TRUE (source->presetManager.save ("Switches").wasOk());
    const auto presetFile = source->presetManager.currentUserFile();

    const Case cases[] {
        { "host state restore", [&] (auto& p)
          { restore (p, saved); } },
        { "program change on the message thread", [] (auto& p)
          { p.setCurrentProgram (3); } },
        { "program change from a host's thread", [] (auto& p)
          { std::thread ([&p]
                         { p.setCurrentProgram (3); })
                .join(); } },
        { "preset file from the preset bar", [&] (auto& p)
          { EXPECT_TRUE (p.presetManager.loadFile (presetFile)); } },
        { "next preset from the preset bar", [] (auto& p)
          { p.presetManager.step (1); } },
    };

    for (const auto& c : cases)
    {
        // A switch rounds 0.27 to off and 0.73 to on, so each path is tried from both sides of the
        // middle.
        for (const auto betweenSteps : { 0.27f, 0.73f })
        {
            auto processor = makeProcessor();

            for (auto* parameter : processor->getParameters())
                if (isStepped (parameter))
                    parameter->setValueNotifyingHost (betweenSteps);

            c.load (*processor);

            for (auto* parameter : processor->getParameters())
            {
                if (isStepped (parameter))
                {
                    auto* stepped = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                    // Converting to the real value snaps it, so converting back gives the nearest
                    // step: a switch left at 0.27 yields 0 here and fails the exact comparison,
                    // one at 0 yields 0 and passes.
                    const auto step = stepped->convertTo0to1 (stepped->convertFrom0to1 (parameter->getValue()));
                    EXPECT_EQ (parameter->getValue(), step) << c.path << ", " << stepped->paramID << " set to " << betweenSteps;
                }
            }
        }
    }
}

TEST (HostState, ACommaDecimalLocaleWritesTheSameBlockAndReadsItBack)
{
    auto original = instanceWithState();
    // Values with decimals, which a comma locale would turn into 2,37 and -7,3 if the save used
    // the C library's number formatting.
    setValue (*original, "highMidQ", 2.37f);
    setValue (*original, "lowGain", -7.3f);
    const auto classicBlock = saveState (*original);
    const auto classicSnapshot = Snapshot::of (*original);

    // Stays alive to the end of the test, so the second save and the restore both run under it.
    testSupport::CommaDecimalLocale commaDecimals;
    const auto block = saveState (*original);
    EXPECT_EQ (block.toString(), classicBlock.toString());

    auto copy = makeProcessor();
    restore (*copy, block);
    EXPECT_TRUE (Snapshot::of (*copy) == classicSnapshot);
    EXPECT_FLOAT_EQ (valueOf (*copy, "highMidQ"), 2.37f);
}

TEST (HostState, ModifiedFlagReadsItsFirstCharacter)
{
    // Blanks in front are skipped, then 1, t or y in either letter case means modified; an empty
    // or missing attribute means unmodified.
    const std::pair<const char*, bool> cases[] {
        { "presetModified=\"1\"", true },
        { "presetModified=\"  true\"", true },
        { "presetModified=\"Yes\"", true },
        { "presetModified=\"y\"", true },
        { "presetModified=\"T\"", true },
        { "presetModified=\"0\"", false },
        { "presetModified=\"false\"", false },
        { "presetModified=\"no\"", false },
        { "presetModified=\"\"", false },
        { "", false },
    };

    for (const auto& [attribute, modified] : cases)
    {
        auto processor = makeProcessor();
        restoreXml (*processor, stateWith ("stateVersion=\"8\" preset=\"Kick\" " + juce::String (attribute), {}));

        EXPECT_EQ (currentName (*processor), "Kick") << attribute;
        EXPECT_EQ (processor->presetManager.isModified(), modified) << attribute;
        EXPECT_EQ (processor->getCurrentProgram(), modified ? 0 : 1) << attribute;
    }
}

// Adds nothing to UserFolderTest; the derived name only gives these tests a suite of their own.
class RestoredPreset : public UserFolderTest
{
};

TEST_F (RestoredPreset, IsFoundByNameThenFormerNameThenUserFile)
{
    {
        auto writer = makeProcessor();
        ASSERT_TRUE (writer->presetManager.save ("My Kick").wasOk());
    }

    const auto myKick = userPresetFolder().getChildFile ("My Kick.brannoval-preset");

    struct Case
    {
        const char* attribute;
        const char* name;
        int index;
        juce::File file;
    };

    // Names match by exact letter case: snare finds neither the factory preset Snare nor a file. A
    // former name such as Punchy Snare is replaced by the present one, while a name that is not
    // found stays as the current name with index -1. A user preset has index -1 too, but also gets
    // its file.
    const Case cases[] {
        { "preset=\"Snare\"", "Snare", 2, {} },
        { "preset=\"Punchy Snare\"", "Snare", 2, {} },
        { "preset=\"Lo-Fi Cassette\"", "Cassette Lo-Fi", 21, {} },
        { "preset=\"snare\"", "snare", -1, {} },
        { "preset=\"My Kick\"", "My Kick", -1, myKick },
        { "preset=\"my kick\"", "my kick", -1, {} },
        { "preset=\"Gone\"", "Gone", -1, {} },
        { "preset=\"\"", "", -1, {} },
        { "", "", -1, {} },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        restoreXml (*processor, stateWith ("stateVersion=\"8\" " + juce::String (c.attribute), {}));

        // The three fields below are read straight from the preset manager, which guards them with
        // this lock.
        const juce::ScopedLock scope (processor->presetManager.lock);
        EXPECT_EQ (processor->presetManager.currentName, c.name) << c.attribute;
        EXPECT_EQ (processor->presetManager.currentIndex, c.index) << c.attribute;
        EXPECT_EQ (processor->presetManager.currentFile, c.file) << c.attribute;
    }
}

// Names longer than the preset bar's own saves make can come from files named outside the plug-in; a
// file name holds 255 bytes, 238 of them before the extension.
TEST_F (RestoredPreset, LongUserPresetNamesAreFoundUpToTheFileNameLimit)
{
    // Two bytes in UTF-8, so 119 of them make 238 bytes, and with the 17 bytes of the extension
    // exactly 255.
    const auto e = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"));
    userPresetFolder().createDirectory();

    {
        auto writer = makeProcessor();
        // Gives a valid preset file to copy under the long names, which a save from the plug-in
        // would not produce.
        ASSERT_TRUE (writer->presetManager.save ("Short").wasOk());
    }

    const auto shortFile = userPresetFolder().getChildFile ("Short.brannoval-preset");

    struct Case
    {
        const char* description;
        juce::String fileName;
        juce::String savedName;
    };

    const Case cases[] {
        { "200 bytes", juce::String::repeatedString ("n", 200), juce::String::repeatedString ("n", 200) },
        { "238 bytes", juce::String::repeatedString (e, 119), juce::String::repeatedString (e, 119) },
        { "a saved name longer than any file's, cut to 238 bytes", juce::String::repeatedString (e, 119),
          juce::String::repeatedString (e, 119) + "more" },
    };

    for (const auto& c : cases)
    {
        const auto file = userPresetFolder().getChildFile (c.fileName + ".brannoval-preset");
        ASSERT_TRUE (shortFile.copyFileTo (file)) << c.description;

        auto processor = makeProcessor();
        restoreXml (*processor, stateWith ("stateVersion=\"8\" preset=\"" + c.savedName + "\"", {}));

        const juce::ScopedLock scope (processor->presetManager.lock);
        // The current name becomes that of the file found, so in the last case the surplus letters
        // of the saved name are gone.
        EXPECT_EQ (processor->presetManager.currentName, c.fileName) << c.description;
        EXPECT_EQ (processor->presetManager.currentIndex, -1) << c.description;
        EXPECT_EQ (processor->presetManager.currentFile.getFullPathName(), file.getFullPathName()) << c.description;
    }
}

TEST (HostState, MeterSettingsReadExactTexts)
{
    struct Case
    {
        const char* attributes;
        int mode, source;
    };

    // Letter case counts: dbfs and in are not recognised. An unrecognised or missing text gives 0,
    // that is VU and OUT, although a fresh instance starts with dBFS.
    const Case cases[] {
        { "outputMeter=\"dBFS\" outputMeterSource=\"IN\"", 1, 1 },
        { "outputMeter=\"VU\" outputMeterSource=\"OUT\"", 0, 0 },
        { "outputMeter=\"dbfs\" outputMeterSource=\"in\"", 0, 0 },
        { "", 0, 0 },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        // Starts at IN, so that the cases expecting 0 show the restore wrote it rather than
        // finding it there.
        processor->outputMeterSource = 1;
        restoreXml (*processor, stateWith ("stateVersion=\"8\" " + juce::String (c.attributes), {}));

        EXPECT_EQ (processor->outputMeterMode.load(), c.mode) << c.attributes;
        EXPECT_EQ (processor->outputMeterSource.load(), c.source) << c.attributes;
    }
}

TEST (HostState, MissingParametersTakeTheirDefaultsAndUnknownOnesStay)
{
    auto processor = instanceWithState();
    restoreXml (*processor, stateWith ("stateVersion=\"8\"", param ("lowGain", "-3") + param ("oldKnob", "7")));

    // Starting from an instance away from its defaults shows that missing parameters are reset,
    // not left as they were.
    for (const auto& [id, value] : allValues (*processor))
        EXPECT_EQ (value, id == "lowGain" ? -3.0f : defaultOf (*processor, id)) << id;

    // The 47 parameters and oldKnob make 48 children. oldKnob keeps its text as given, 7 and not
    // 7.0, since it is not a parameter whose value is rewritten as a number.
    const auto written = state::toXml (processor->apvts, 8);
    auto* unknown = written->getChildByAttribute ("id", "oldKnob");
    ASSERT_NE (unknown, nullptr);
    EXPECT_EQ (unknown->getStringAttribute ("value"), "7");
    EXPECT_EQ (written->getNumChildElements(), 48);
}

TEST (HostState, BlocksThatCannotBeUsedChangeNothing)
{
    // Taken from a fresh instance, while the blocks go to one moved away from its defaults, so
    // even an unaltered copy would change the snapshot.
    const auto valid = saveState (*makeProcessor());
    const auto validBytes = static_cast<const char*> (valid.getData());

    const auto withLength = [&] (juce::uint32 length)
    {
        auto block = valid;
        // The second 32-bit word of the block is the length, stored little-endian on every
        // machine.
        static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return block;
    };

    // The bytes of the entry at index 7 are exchanged further down, so an entry added before it
    // would shift that index.
    std::vector<std::pair<juce::String, juce::MemoryBlock>> blocks {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (validBytes, 8) },
        { "another magic", [&]
          { auto b = valid; static_cast<char*> (b.getData())[0] = 'X'; return b; }() },
        { "length 0", withLength (0) },
        { "negative length", withLength (0x80000000u) },
        { "zero byte first", [&]
          { auto b = valid; static_cast<char*> (b.getData())[8] = 0; return b; }() },
        { "not XML", hostBlock ("this is not xml") },
        { "not UTF-8", hostBlock (juce::String ("<Parameters stateVersion=\"8\">")) },
        { "another plug-in's state", hostBlock ("<?xml version=\"1.0\"?> <OtherState stateVersion=\"8\"/>") },
        { "a lone open tag", hostBlock ("<Parameters") },
        { "cut after an attribute", hostBlock ("<Parameters stateVersion=\"8\" preset=\"Kick\"") },
    };

    // A lead byte whose continuation bytes are missing at the very end of the text.
    {
        juce::MemoryBlock notUtf8;
        juce::MemoryOutputStream out (notUtf8, false);
        // F0 opens a sequence of four bytes. The first one here is followed by a quote mark, the
        // last by nothing but the closing zero, so a decoder that went by the lead byte alone
        // would read past the end.
        const char text[] = "<Parameters stateVersion=\"8\" preset=\"\xf0\"/>\xf0";
        out.write ("VC2!", 4);
        // sizeof includes the closing zero of the literal, so the length is one more than a save
        // would write for this text.
        out.writeInt (static_cast<int> (sizeof (text)));
        out.write (text, sizeof (text));
        // Trims the memory block to the bytes written, which is needed here because the copy below
        // is taken while the stream still exists.
        out.flush();
        blocks[7].second = notUtf8;
    }

    // Over-long forms of a zero, in the preset name, in a value and in an attribute name: not UTF-8,
    // though the framework's own check lets them through.
    for (const std::string zero : { "\xC0\x80", "\xE0\x80\x80", "\xF0\x80\x80\x80" })
    {
        const auto size = juce::String (zero.size());
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters stateVersion=\"8\" ";
        // Each of these texts is otherwise a complete state with lowGain at -6, so accepting it,
        // even in part, would show against the instance's 4.5.
        blocks.emplace_back ("over-long zero of " + size + " bytes in the preset name",
                             hostBlockOfBytes (head + "preset=\"Def" + zero + "ault\"><PARAM id=\"lowGain\" value=\"-6\"/></Parameters>"));
        blocks.emplace_back ("over-long zero of " + size + " bytes in a value",
                             hostBlockOfBytes (head + "preset=\"Kick\"><PARAM id=\"lowGain\" value=\"-6" + zero + "\"/></Parameters>"));
        blocks.emplace_back ("over-long zero of " + size + " bytes in a name",
                             hostBlockOfBytes (head + "pre" + zero + "set=\"Kick\"><PARAM id=\"lowGain\" value=\"-6\"/></Parameters>"));
    }

    // ED A0 80 is what U+D800 would give if it were encoded; UTF-8 excludes the surrogates.
    blocks.emplace_back ("surrogate half in the preset name",
                         hostBlockOfBytes ("<Parameters stateVersion=\"8\" preset=\"Kick\xED\xA0\x80\"><PARAM id=\"lowGain\" value=\"-6\"/></Parameters>"));
    // F4 90 80 80 works out as 0x100000 + 0x10000 = 0x110000, one past the last code point.
    blocks.emplace_back ("beyond U+10FFFF in the preset name",
                         hostBlockOfBytes ("<Parameters stateVersion=\"8\" preset=\"Kick\xF4\x90\x80\x80\"><PARAM id=\"lowGain\" value=\"-6\"/></Parameters>"));

    // A usable state padded past a mebibyte of text is refused whole.
    blocks.emplace_back ("more than a mebibyte of text",
                         hostBlock (stateWith ("stateVersion=\"8\" preset=\"Kick\" padding=\"" + juce::String::repeatedString ("x", 1024 * 1024) + "\"",
                                               param ("lowGain", "-6"))));

    // Every length from 0 to 400, which covers the header and the start of the text, then steps of
    // 97. The full length is left out, as that block is valid.
    for (size_t length = 0; length < valid.getSize(); length += (length < 400 ? 1 : 97))
        blocks.emplace_back ("truncated to " + juce::String (length), juce::MemoryBlock (validBytes, length));

    // A fixed seed, so a failing block comes back in the next run under the same name.
    juce::Random random (20261217);

    for (int i = 0; i < 20; ++i)
    {
        juce::MemoryBlock noise (static_cast<size_t> (random.nextInt ({ 1, 2000 })));
        random.fillBitsRandomly (noise.getData(), noise.getSize());

        // Every other block starts with the valid header; without it the random bytes would nearly
        // always be refused at the magic and not be read as text. The minimum covers noise shorter
        // than the header.
        if (i % 2 == 0)
            noise.copyFrom (validBytes, 0, std::min<size_t> (8, noise.getSize()));

        blocks.emplace_back ("random " + juce::String (i), noise);
    }

    for (const auto& [name, block] : blocks)
    {
        auto processor = instanceWithState();
        const auto before = Snapshot::of (*processor);

        restore (*processor, block);

        EXPECT_TRUE (Snapshot::of (*processor) == before) << name;
    }
}

TEST (HostState, LengthBeyondTheDataReadsWhatIsThere)
{
    auto original = makeProcessor();
    setValue (*original, "lowGain", 2.5f);
    auto block = saveState (*original);
    // Claims a million bytes of text where far fewer follow; the restore has to go by the size of
    // the data it was given.
    static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (1000000));

    auto copy = makeProcessor();
    restore (*copy, block);
    EXPECT_EQ (valueOf (*copy, "lowGain"), 2.5f);
}

TEST (HostState, HostileDocumentsAreRefusedQuickly)
{
    // Each level repeats the one before ten times: lol1 stands for 10 copies of lol and lol9 for
    // 10 to the ninth, three billion characters from less than a kilobyte of text.
    juce::String laughs ("<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">");
    laughs << "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";

    for (int i = 2; i < 10; ++i)
    {
        laughs << "<!ENTITY lol" << i << " \"";

        for (int j = 0; j < 10; ++j)
            laughs << "&lol" << (i - 1) << ";";

        laughs << "\">";
    }

    laughs << "]><Parameters stateVersion=\"8\" preset=\"&lol9;\"/>";

    // Each document has to be refused as a whole, also where only a part of it is odd: with the
    // repeated value attribute, lowGain must take neither 3 nor -6. The deep nesting comes to 2.1
    // million bytes, so it is past the mebibyte limit as well.
    const std::pair<const char*, juce::String> documents[] {
        { "recursive entity", "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>"
                              "<Parameters stateVersion=\"8\" preset=\"&a;\"/>" },
        { "exponential entities", laughs },
        { "external entity", "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY z SYSTEM \"/dev/zero\">]>"
                             "<Parameters stateVersion=\"8\" preset=\"&z;\"/>" },
        { "external DTD", "<?xml version=\"1.0\"?><!DOCTYPE p SYSTEM \"/dev/zero\"><Parameters stateVersion=\"8\" preset=\"&x;\"/>" },
        { "entity without DOCTYPE", "<Parameters stateVersion=\"8\"><!ENTITY a \"b\"></Parameters>" },
        { "lower-case doctype", "<!doctype p [<!entity a \"&a;\">]><Parameters stateVersion=\"8\" preset=\"&a;\"/>" },
        { "processing instruction before text", "<Parameters stateVersion=\"8\"><?pi x?>text</Parameters>" },
        { "repeated attribute", "<Parameters stateVersion=\"8\"><PARAM id=\"lowGain\" value=\"3\" value=\"-6\"/></Parameters>" },
        { "binary attribute", "<Parameters stateVersion=\"8\"><PARAM id=\"lowGain\" base64:value=\"AAAA\"/></Parameters>" },
        { "deep nesting", "<Parameters stateVersion=\"8\">" + juce::String::repeatedString ("<a>", 300000) + juce::String::repeatedString ("</a>", 300000) + "</Parameters>" },
    };

    for (const auto& [name, text] : documents)
    {
        auto processor = instanceWithState();
        const auto before = Snapshot::of (*processor);
        const auto block = hostBlock (text);

        const auto start = std::chrono::steady_clock::now();
        restore (*processor, block);
        const auto elapsed = std::chrono::steady_clock::now() - start;

        // A hang guard: each refusal takes milliseconds, a few hundred on a fully loaded machine; a
        // parser that reached any of these documents would not return for minutes, or ever.
        EXPECT_LT (elapsed, std::chrono::seconds (5)) << name;
        EXPECT_TRUE (Snapshot::of (*processor) == before) << name;
    }
}

TEST (HostState, LargeHostileStatesAreHandledQuickly)
{
    // Built as standard strings: appending to a framework string a piece at a time takes quadratic time.
    // Attribute names in descending order make every name the framework interns the first so far.
    std::string manyAttributes, copiesOfOneParameter, emptyChildren;

    // Each attribute takes 11 bytes, 880,000 in all, which keeps the text under a mebibyte.
    // Padding to six digits makes the falling numbers fall in text order too.
    for (int i = 80000; i > 0; --i)
        manyAttributes += " a" + juce::String (i).paddedLeft ('0', 6).toStdString() + "=\"\"";

    // The values run from -6 to -11 over and over; none equals the 4.5 of the instance, so
    // whichever copy is used shows.
    for (int i = 0; i < 1500; ++i)
        copiesOfOneParameter += param ("lowGain", juce::String (-6 - i % 6)).toStdString();

    for (int i = 0; i < 200000; ++i)
        emptyChildren += "<a/>";

    struct Case
    {
        const char* name;
        juce::String text;
        // Whether the state is used. Too many attributes or children refuse it whole, whereas a
        // long name and repeated parameters are cut down to what a state can hold.
        bool applied;
    };

    const Case cases[] {
        { "80,000 attributes on the root", stateWith ("stateVersion=\"8\"" + juce::String (manyAttributes), param ("lowGain", "-6")), false },
        { "a preset name of nearly a mebibyte", stateWith ("stateVersion=\"8\" preset=\"" + juce::String::repeatedString ("n", 1000000) + "\"", param ("lowGain", "-6")), true },
        { "1,500 copies of one parameter", stateWith ("stateVersion=\"8\"", juce::String (copiesOfOneParameter)), true },
        { "200,000 empty children", stateWith ("stateVersion=\"8\"", param ("lowGain", "-6") + juce::String (emptyChildren)), false },
    };

    for (const auto& c : cases)
    {
        // A longer text would be refused for its size, and the case would no longer reach the
        // limit it is meant for.
        ASSERT_LE (c.text.getNumBytesAsUTF8(), 1024 * 1024) << c.name;

        auto processor = instanceWithState();
        const auto before = Snapshot::of (*processor);
        const auto sizeBefore = saveState (*processor).getSize();
        const auto block = hostBlock (c.text);

        const auto start = std::chrono::steady_clock::now();
        restore (*processor, block);
        const auto restoring = std::chrono::steady_clock::now() - start;
        const auto saved = saveState (*processor);
        const auto saving = std::chrono::steady_clock::now() - start - restoring;

        // What every later save writes and every later load reads stays the size of a state: at most
        // the preset name, cut to the 238 bytes a preset file's name holds, is new.
        EXPECT_LE (saved.getSize(), sizeBefore + 238) << c.name;

        // A hang guard: the load takes milliseconds, up to two seconds on a machine loaded far beyond
        // its cores; the quadratic one took half a minute on an idle one.
        EXPECT_LT (restoring, std::chrono::seconds (10)) << c.name;
        EXPECT_LT (saving, std::chrono::seconds (10)) << c.name;
        // Reads both ways: a refused state must leave the snapshot equal, a used one must change
        // it.
        EXPECT_EQ (Snapshot::of (*processor) == before, ! c.applied) << c.name;
        expectAllParametersUsable (*processor, c.name);
    }
}

TEST (HostState, ASaveCarriesNoJunkFromTheStateRestored)
{
    juce::String copies;

    // Each ID comes a hundred times. In the last round i is 99, so lowGain gets -99 % 12 = -3 and
    // oldKnob gets 99, the values the check below expects.
    for (int i = 0; i < 100; ++i)
        copies << param ("lowGain", juce::String (-i % 12)) << param ("oldKnob", juce::String (i));

    struct Case
    {
        const char* name;
        juce::String text;
        std::function<void (const juce::XmlElement& saved)> check;
    };

    const auto childrenWithId = [] (const juce::XmlElement& saved, const juce::String& id)
    {
        int count = 0;

        for (const auto* child : saved.getChildIterator())
            count += child->getStringAttribute ("id") == id ? 1 : 0;

        return count;
    };

    const Case cases[] {
        { "a long preset name is cut to the longest a preset file's name can hold, 238 bytes",
          stateWith ("stateVersion=\"8\" preset=\"" + juce::String::repeatedString ("\xc3\xa9", 100000) + "\"", {}),
          [] (const juce::XmlElement& saved)
          {
              // Of 200,000 bytes 238 remain, which is 119 whole characters of two bytes.
              EXPECT_EQ (saved.getStringAttribute ("preset"), juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 119));
          } },
        { "each parameter ID is kept once, the last copy's value in use",
          stateWith ("stateVersion=\"8\"", copies),
          [&] (const juce::XmlElement& saved)
          {
              EXPECT_EQ (childrenWithId (saved, "lowGain"), 1);
              EXPECT_EQ (childrenWithId (saved, "oldKnob"), 1);
              // lowGain is a parameter and its value is written anew as a number, so -3 comes back
              // as -3.0; oldKnob is not one and stays 99.
              EXPECT_EQ (saved.getChildByAttribute ("id", "lowGain")->getStringAttribute ("value"), "-3.0");
              EXPECT_EQ (saved.getChildByAttribute ("id", "oldKnob")->getStringAttribute ("value"), "99");
          } },
        { "odd value texts are written as numbers",
          stateWith ("stateVersion=\"8\"", param ("lowGain", "-3.00") + param ("width", "1.2e2")),
          [] (const juce::XmlElement& saved)
          {
              EXPECT_EQ (saved.getChildByAttribute ("id", "lowGain")->getStringAttribute ("value"), "-3.0");
              EXPECT_EQ (saved.getChildByAttribute ("id", "width")->getStringAttribute ("value"), "120.0");
          } },
        { "what a newer version adds survives",
          stateWith ("stateVersion=\"9\" newSetting=\"on\"", param ("newKnob", "0.25") + "<Extra note=\"kept\"/>"),
          [] (const juce::XmlElement& saved)
          {
              // The root attribute, the unknown parameter and the extra element all have to pass
              // through an instance that knows none of them.
              EXPECT_EQ (saved.getStringAttribute ("newSetting"), "on");
              EXPECT_EQ (saved.getChildByAttribute ("id", "newKnob")->getStringAttribute ("value"), "0.25");
              EXPECT_NE (saved.getChildByName ("Extra"), nullptr);
          } },
    };

    for (const auto& c : cases)
    {
        // The checks sit in lambdas and do not name their case, so the trace adds it to a failure.
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor();
        restoreXml (*processor, c.text);

        const auto saved = savedElement (*processor);
        ASSERT_NE (saved, nullptr);
        c.check (*saved);
    }
}

TEST (HostState, UnusableValuesTakeDefaultsAndOthersTheirRange)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expected; // NAN: the parameter's default
    };

    // NaN, infinity and what overflows a double, such as 1e400, give the default. 1e39 overflows
    // only a float, whose largest value is about 3.4e38, so it must be limited to the range while
    // still a double: lowGain given -1e39 ends at -12, not at its default. Text without a number,
    // like abc, reads as 0.
    const Case cases[] {
        { "lowGain", "nan", NAN },
        { "lowGain", "-nan", NAN },
        { "lowGain", "inf", NAN },
        { "lowGain", "-inf", NAN },
        { "lowGain", "1e400", NAN },
        { "lowGain", "50", 12.0f },
        { "lowGain", "-1e39", -12.0f },
        { "lowGain", "abc", 0.0f },
        { "width", "1e39", 150.0f },
        { "width", "-3", 0.0f },
        { "compressorRatio", "1e39", 20.0f },
        { "compressorRatio", "0", 1.5f },
        { "lowMidQ", "-1e39", 0.4f },
        { "compressorThreshold", "1e39", 0.0f },
        { "compressorAttack", "-1e30", 0.0f },
        { "transientPosition", "7", 1.0f },
        { "masterBypass", "nan", NAN },
    };

    for (const auto& c : cases)
    {
        // lowGain starts at 4.5 here, so a default of 0 in the result was set by the restore.
        auto processor = instanceWithState();
        restoreXml (*processor, stateWith ("stateVersion=\"8\"", param (c.id, c.text)));

        const auto context = juce::String (c.id) + " = " + c.text;
        const auto expected = std::isnan (c.expected) ? defaultOf (*processor, c.id) : c.expected;
        EXPECT_NEAR (valueOf (*processor, c.id), expected, 1.0e-4f) << context;
        expectAllParametersUsable (*processor, context);
    }
}

TEST (HostState, DuplicatedIdsAllCarryUsableValues)
{
    struct Case
    {
        const char* name;
        juce::String children;
        float expected;
    };

    // The last copy decides even when it cannot be used: 3 followed by nan gives the default 0,
    // not 3. Copies are matched by ID, whatever their tag.
    const Case cases[] {
        { "second is nan", param ("lowGain", "3") + param ("lowGain", "nan"), 0.0f },
        { "first is nan", param ("lowGain", "nan") + param ("lowGain", "5"), 5.0f },
        { "second has no value", param ("lowGain", "3") + "<PARAM id=\"lowGain\"/>", 0.0f },
        { "second under another tag", param ("lowGain", "3") + "<Other id=\"lowGain\" value=\"inf\"/>", 0.0f },
        { "both usable: the last wins", param ("lowGain", "3") + param ("lowGain", "-2"), -2.0f },
    };

    for (const auto& c : cases)
    {
        auto processor = instanceWithState();
        restoreXml (*processor, stateWith ("stateVersion=\"8\"", c.children));

        EXPECT_EQ (valueOf (*processor, "lowGain"), c.expected) << c.name;
        expectAllParametersUsable (*processor, c.name);
    }
}

TEST (HostState, AnotherRootLeavesPresetAndMetersAlone)
{
    auto processor = instanceWithState();
    const auto before = Snapshot::of (*processor);

    // Each setting here would show if it were taken: Kick, the dBFS meter and lowGain at -6 all
    // differ from what the instance holds.
    restoreXml (*processor, "<OtherPlugin stateVersion=\"8\" preset=\"Kick\" outputMeter=\"dBFS\">" + param ("lowGain", "-6") + "</OtherPlugin>");

    EXPECT_TRUE (Snapshot::of (*processor) == before);
}

TEST (HostState, RootTagInOtherLetterCaseIsAccepted)
{
    auto processor = makeProcessor();
    restoreXml (*processor, "<parameters stateVersion=\"8\" preset=\"Toms\">" + param ("lowGain", "-6") + "</parameters>");

    EXPECT_EQ (valueOf (*processor, "lowGain"), -6.0f);
    EXPECT_EQ (currentName (*processor), "Toms");
}

TEST (NumberText, MatchesTheFrameworkAndReadsBack)
{
    // These texts have sixteen significant digits at most, and trailing zeros are dropped down to
    // one decimal. 0.8f is 0.80000001192092895 as a double and is written as 0.800000011920929.
    // Both 1.0e7 and the tiny value take an exponent.
    const std::pair<double, const char*> cases[] {
        { 0.0, "0.0" },
        { 1.0, "1.0" },
        { -12.0, "-12.0" },
        { 100.0, "100.0" },
        { 0.5, "0.5" },
        { static_cast<double> (0.8f), "0.800000011920929" },
        { static_cast<double> (1.6f), "1.600000023841858" },
        { 1.0e7, "1.0e7" },
        { 0.0000012345678901234567, "1.234567890123457e-6" },
        { 123.45678901234567, "123.4567890123457" },
    };

    for (const auto& [value, text] : cases)
        EXPECT_EQ (state::serialiseDouble (value), text) << value;

    juce::Random random (8);

    for (int i = 0; i < 100000; ++i)
    {
        // Powers of ten from -8 to 7, as the upper end is exclusive, with either sign, so both
        // plain and exponent forms occur.
        const auto value = (random.nextFloat() - 0.5f) * std::pow (10.0f, static_cast<float> (random.nextInt ({ -8, 8 })));
        const auto text = state::serialiseDouble (static_cast<double> (value));

        juce::XmlElement framework ("x");
        framework.setAttribute ("v", static_cast<double> (value));
        ASSERT_EQ (text, framework.getStringAttribute ("v"));
        // Read as a double and narrowed, the text must give back exactly the float it came from;
        // otherwise a value could drift from one save to the next.
        ASSERT_EQ (static_cast<float> (text.getDoubleValue()), value) << text;
    }

    EXPECT_EQ (state::serialiseDouble (std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ (state::serialiseDouble (-std::numeric_limits<double>::infinity()), "-inf");
}

TEST (StateXml, LoadingLeavesTheCallersElementAlone)
{
    auto processor = makeProcessor();
    const auto element = juce::parseXML (stateWith ({}, param ("lowShape", "0.7") + "<PARAM id=\"adt\" value=\"1\"/>"));
    const auto before = element->toString();

    state::loadXml (processor->apvts, 8, DruskStripAudioProcessor::migrateSettings, *element);

    EXPECT_EQ (element->toString(), before);
    // The element says 0.7 but the value in use is 0, so the load did alter what it read, and the
    // check above shows that it did not write this back.
    EXPECT_EQ (valueOf (*processor, "lowShape"), 0.0f);
}

} // namespace brannoval::test
