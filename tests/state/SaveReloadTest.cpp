// Whatever the plug-in saves, as a host state or as a user preset, it loads again with the same values
// and preset: states the reader only just accepts, states that grow when they are written (the
// declaration, the parameters a state lacked, escaped characters, a preset file's wrapped lines), and
// random changes of them.
#include "StateTestHelpers.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace brannoval::test
{
namespace
{
    // The file is a whole host block: 8 bytes in front of the text and one behind it, which
    // fixtureText strips.
    juce::MemoryBlock fixture (const juce::String& name)
    {
        juce::MemoryBlock block;
        juce::File (BRANNOVAL_STATE_FIXTURES_DIR).getChildFile (name + ".bin").loadFileAsData (block);
        return block;
    }

    /** What a save has to carry: every value, the current preset with its modified flag, the meters. */
    struct Carried
    {
        std::map<juce::String, float> values;
        juce::String presetName;
        int presetIndex;
        bool modified;
        int meterMode, meterSource;

        static Carried of (DruskStripAudioProcessor& processor)
        {
            return { allValues (processor), currentName (processor), currentIndex (processor),
                     processor.presetManager.isModified(), processor.outputMeterMode.load(), processor.outputMeterSource.load() };
        }

        // Floats are compared exactly, so a value that comes back different in its last digit
        // counts as lost.
        bool operator== (const Carried& other) const
        {
            return values == other.values && presetName == other.presetName && presetIndex == other.presetIndex && modified == other.modified && meterMode == other.meterMode && meterSource == other.meterSource;
        }

        juce::String differenceFrom (const Carried& expected) const
        {
            juce::StringArray differences;

            // at() throws for an id missing on this side, so an id dropped from one map has to be
            // dropped from the other too, as presetComesBack does.
            for (const auto& [id, value] : expected.values)
                if (values.at (id) != value)
                    differences.add (id + " " + juce::String (values.at (id)) + " instead of " + juce::String (value));

            if (presetName != expected.presetName)
                differences.add ("preset \"" + presetName + "\" instead of \"" + expected.presetName + "\"");

            if (modified != expected.modified)
                differences.add (modified ? "modified" : "not modified");

            return differences.joinIntoString (", ");
        }
    };

    // A refused load leaves this showing: no test state names this preset.
    void moveAway (DruskStripAudioProcessor& processor)
    {
        // Attack 7, the modified flag, VU and IN differ from what GeneratedState writes, so a load
        // that did nothing cannot pass for one that worked.
        restoreXml (processor, "<Parameters stateVersion=\"8\" preset=\"Elsewhere\" presetModified=\"1\" outputMeter=\"VU\" outputMeterSource=\"IN\">" + param ("lowGain", "4.5") + param ("compressorAttack", "7") + param ("width", "130") + "</Parameters>");
    }

    ::testing::AssertionResult hostStateComesBack (DruskStripAudioProcessor& loaded, DruskStripAudioProcessor& other)
    {
        // The block is taken first, then the second processor is moved off its earlier state.
        // Otherwise a refused restore could leave values from the previous round that happen to
        // match.
        const auto block = saveState (loaded);
        moveAway (other);
        restore (other, block);

        const auto expected = Carried::of (loaded);
        const auto got = Carried::of (other);

        if (got == expected)
            return ::testing::AssertionSuccess();

        // Nine bytes of the block are not text: 8 in front and the terminator behind.
        return ::testing::AssertionFailure() << "its save of " << (block.getSize() - 9) << " bytes of text came back with "
                                             << got.differenceFrom (expected);
    }

    ::testing::AssertionResult presetComesBack (DruskStripAudioProcessor& loaded, DruskStripAudioProcessor& other)
    {
        const auto saved = loaded.presetManager.save ("Round Trip");

        if (saved.failed())
            return ::testing::AssertionFailure() << "saving the preset failed: " << saved.getErrorMessage();

        const auto file = userPresetFolder().getChildFile ("Round Trip.brannoval-preset");
        moveAway (other);

        if (! other.presetManager.loadFile (file))
            return ::testing::AssertionFailure() << "Preset not loaded (the file has " << file.getSize() << " bytes)";

        // Read after the save, so the reload is compared with the preset name and modified flag
        // that loaded has once the preset is written.
        auto expected = Carried::of (loaded);
        auto got = Carried::of (other);

        // A preset leaves the bypass as it was and knows nothing of the meters.
        got.values.erase ("masterBypass");
        expected.values.erase ("masterBypass");
        got.meterMode = expected.meterMode;
        got.meterSource = expected.meterSource;

        if (got == expected)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the preset came back with " << got.differenceFrom (expected);
    }

    /** A state as the plug-in writes it, Attack at 0.30 ms, without Threshold, which a save adds, and
        with what is given beyond that. */
    struct GeneratedState
    {
        bool declaration = true;
        std::string rootAttributes;
        std::string children;

        // Extra attributes follow the known ones and extra children follow the parameters, so
        // leaving things out from the end reaches the additions first.
        std::string text() const
        {
            std::string result = declaration ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " : "";
            result += "<Parameters stateVersion=\"8\" preset=\"Default\" presetModified=\"0\" outputMeter=\"dBFS\" outputMeterSource=\"OUT\"" + rootAttributes + ">";

            for (const auto& row : parameterTexts())
                result += row;

            return result + children + "</Parameters>";
        }

        // Taken from a real save, so the rows follow the current parameter list. Attack at
        // position 2 is the mark the tests look for: reading 2 after moveAway set 7 shows that the
        // state was taken. Without Threshold, a save has one parameter more to write than the text
        // that was read. Built once and shared, since it needs a whole processor.
        static const std::vector<std::string>& parameterTexts()
        {
            static const auto texts = []
            {
                auto processor = makeProcessor();
                setValue (*processor, "compressorAttack", 2.0f);
                const auto block = saveState (*processor);
                const auto element = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8));
                std::vector<std::string> result;

                for (const auto* child : element->getChildIterator())
                    if (child->getStringAttribute ("id") != "compressorThreshold")
                        result.push_back (param (child->getStringAttribute ("id"), child->getStringAttribute ("value")).toStdString());

                return result;
            }();

            return texts;
        }

        // Counts characters, not parsed items: '<' also counts closing tags and the declaration,
        // '=' also the declaration's version and encoding. The second equals the number of
        // attributes as long as no value holds an equals sign.
        static int count (const std::string& text, char c)
        {
            return static_cast<int> (std::count (text.begin(), text.end(), c));
        }

        /** Unknown empty children up to `total` '<' in the whole text. */
        static GeneratedState withMarkup (int total, bool declaration)
        {
            GeneratedState state;
            state.declaration = declaration;
            // The declaration is set before counting because it takes one '<' itself: without it,
            // one more child is added for the same total.
            const auto missing = total - count (state.text(), '<');

            for (int i = 0; i < missing; ++i)
                state.children += "<u/>";

            return state;
        }

        /** Unknown root attributes up to `total` attributes in the whole text. */
        static GeneratedState withAttributes (int total, bool declaration)
        {
            GeneratedState state;
            state.declaration = declaration;
            const auto missing = total - count (state.text(), '=');

            // Numbered, since XML does not allow the same attribute name twice in one element.
            for (int i = 0; i < missing; ++i)
                state.rootAttributes += " u" + std::to_string (i) + "=\"1\"";

            return state;
        }

        /** An unknown root attribute of one character repeated, quoted with `quote`, filling the text
            up to `totalBytes`. */
        static GeneratedState withBytes (size_t totalBytes, const std::string& character, char quote = '"')
        {
            GeneratedState state;
            state.rootAttributes = std::string (" notes=") + quote;
            // text() already includes the opening quote, and the 1 is for the closing one. What
            // does not divide evenly becomes blanks behind the closing quote, inside the tag: 100
            // bytes of room and a 3-byte character give 33 copies and 1 blank. totalBytes must
            // exceed the bare text, or the unsigned subtraction wraps round.
            const auto room = totalBytes - state.text().size() - 1;
            state.rootAttributes += repeated (character, room / character.size()) + quote;
            state.rootAttributes += std::string (room % character.size(), ' ');
            return state;
        }

        /** Unknown elements nested so that the deepest is at `depth` in the whole text. */
        static GeneratedState withDepth (int depth)
        {
            GeneratedState state;
            // The root is level 1 and the empty element is the last level, so depth 32 opens 30
            // elements between them. A depth below 2 would wrap to a huge count.
            state.children = repeated ("<n>", static_cast<size_t> (depth - 2)) + "<n/>" + repeated ("</n>", static_cast<size_t> (depth - 2));
            return state;
        }

        static std::string repeated (const std::string& text, size_t times)
        {
            std::string result;
            result.reserve (text.size() * times);

            for (size_t i = 0; i < times; ++i)
                result += text;

            return result;
        }
    };

    class SaveReload : public UserFolderTest
    {
    protected:
        // loaded takes the state under test and saves it; other reads that save back. With a
        // second processor, the result must have come through the save and not from what loaded
        // still holds.
        std::unique_ptr<DruskStripAudioProcessor> loaded = makeProcessor(), other = makeProcessor();
    };
} // namespace

// What every save is bounded by: each limit of the reader is taken, and one more is refused.
TEST (ReaderLimits, EachIsTakenAndOneMoreRefused)
{
    const std::pair<std::string, GeneratedState> atTheLimit[] {
        { "8192 '<'", GeneratedState::withMarkup (8192, true) },
        { "4096 attributes", GeneratedState::withAttributes (4096, true) },
        { "nested 32 deep", GeneratedState::withDepth (32) },
        { "a mebibyte of text", GeneratedState::withBytes (1024 * 1024, "x") },
    };
    const std::pair<std::string, GeneratedState> beyond[] {
        { "8193 '<'", GeneratedState::withMarkup (8193, true) },
        { "4097 attributes", GeneratedState::withAttributes (4097, true) },
        { "nested 33 deep", GeneratedState::withDepth (33) },
        { "a mebibyte of text and a byte", GeneratedState::withBytes (1024 * 1024 + 1, "x") },
    };

    auto processor = makeProcessor();

    for (const auto& [name, state] : atTheLimit)
    {
        moveAway (*processor);
        restore (*processor, hostBlockOfBytes (state.text()));
        EXPECT_EQ (valueOf (*processor, "compressorAttack"), 2.0f) << name;
    }

    for (const auto& [name, state] : beyond)
    {
        moveAway (*processor);
        restore (*processor, hostBlockOfBytes (state.text()));
        // The text itself names Default, so the earlier name still showing means that the load was
        // refused.
        EXPECT_EQ (currentName (*processor), "Elsewhere") << name;
    }
}

TEST_F (SaveReload, TheReportedStatesComeBackFromTheirOwnSaves)
{
    for (const auto* name : { "limit-lt-8192-missing-param", "control-lt-8191-missing-param", "limit-attrs-4096-nodecl",
                              "escape-growth-400KiB", "preset-unloadable-8192" })
    {
        SCOPED_TRACE (name);
        moveAway (*loaded);
        restore (*loaded, fixture (name));

        // Stops here if the load was refused: loaded would still hold moveAway's state, and the
        // round trips below would pass without testing the fixture. Those two are EXPECT, so a
        // failing host state does not hide the preset's result.
        ASSERT_EQ (valueOf (*loaded, "compressorAttack"), 2.0f) << "the state loads";
        EXPECT_TRUE (hostStateComesBack (*loaded, *other));
        EXPECT_TRUE (presetComesBack (*loaded, *other));
    }
}

TEST_F (SaveReload, StatesAtAndNearEachLimitComeBack)
{
    const auto pile = [] (const std::string& tag, int count, const std::string& attributes)
    {
        std::string text;

        for (int i = 0; i < count; ++i)
            text += "<" + tag + attributes + "/>";

        return text;
    };

    std::vector<std::pair<std::string, GeneratedState>> cases;

    // A save adds the declaration, which costs one '<' and two attributes, and Threshold costs the
    // same again. A state of 8192 '<' that came without a declaration would therefore need 8194,
    // two more than the reader takes.
    for (const auto declaration : { true, false })
    {
        const std::string how = declaration ? "" : ", no declaration";

        for (const auto total : { 8192, 8191, 8190, 8150 })
            cases.emplace_back (std::to_string (total) + " '<'" + how, GeneratedState::withMarkup (total, declaration));

        for (const auto total : { 4096, 4095, 4094, 4050 })
            cases.emplace_back (std::to_string (total) + " attributes" + how, GeneratedState::withAttributes (total, declaration));
    }

    // A save writes characters outside ASCII, and tabs, as numeric escapes, so its text is longer
    // than the one read. The 3-byte character takes 8 bytes, which turns 300 KiB of it into about
    // 800 KiB.
    const std::pair<const char*, std::string> characters[] {
        { "ASCII", "x" }, { "2-byte", "\xc3\xa9" }, { "3-byte", "\xe5\xa3\xb0" }, { "4-byte", "\xf0\x9f\x98\x80" }, { "tab", "\t" }
    };

    for (const auto& [kind, character] : characters)
        for (const size_t total : { 1024u * 1024, 1024u * 1024 - 1, 300u * 1024, 256u * 1024, 200u * 1024, 100u * 1024 })
            cases.emplace_back (std::to_string (total) + " bytes of " + kind + " text", GeneratedState::withBytes (total, character));

    // A double quote may stand raw between single quotes but is saved as a 6-byte entity, so 200
    // KiB would grow to about 1.2 million bytes, more than the mebibyte the reader takes. The
    // round trip compares parameters, preset and meters, not this unknown text.
    cases.emplace_back ("a quote in single quotes, 200 KiB", GeneratedState::withBytes (200 * 1024, "\"", '\''));

    for (const auto depth : { 32, 31, 30 })
        cases.emplace_back ("nested " + std::to_string (depth) + " deep", GeneratedState::withDepth (depth));

    // Wrapped lines in a preset file start below the tag: a long tag name makes every one long.
    GeneratedState longTag;
    std::string attributes;

    for (int i = 0; i < 3000; ++i)
        attributes += " a" + std::to_string (i) + "=\"1\"";

    longTag.children = pile (std::string (2000, 't'), 1, attributes);
    cases.emplace_back ("a long tag name with many attributes", longTag);

    GeneratedState manyKnown;
    // Adds 7,900 '<' and 3,800 attributes, both close to the reader's limits but under them. The
    // repeated lowGain still has to come back with the value that loaded shows.
    manyKnown.children = pile ("PARAM", 1900, " id=\"lowGain\" value=\"5\"") + pile ("Extra", 6000, "");
    cases.emplace_back ("a parameter repeated 1,900 times among 6,000 unknown children", manyKnown);

    GeneratedState heavyParameter;
    // The bulk hangs on a parameter the plug-in knows, so making room by dropping the whole child
    // would lose the Release value as well.
    heavyParameter.children = "<PARAM id=\"compressorRelease\" value=\"5\" note=\"" + std::string (300 * 1024, 'n') + "\"/>";
    cases.emplace_back ("a parameter carrying 300 KiB beside its value", heavyParameter);

    for (const auto& [name, state] : cases)
    {
        SCOPED_TRACE (name);
        moveAway (*loaded);
        restore (*loaded, hostBlockOfBytes (state.text()));

        ASSERT_EQ (valueOf (*loaded, "compressorAttack"), 2.0f) << "the state loads";
        EXPECT_TRUE (hostStateComesBack (*loaded, *other));
        EXPECT_TRUE (presetComesBack (*loaded, *other));
    }
}

// Bounding what a load keeps must not cost what a save can hold: additions a newer version might
// make come back whole, and only what would not fit is left out, from the end.
TEST_F (SaveReload, WhatASaveCanHoldIsKeptWhole)
{
    const auto numbered = [] (const std::string& prefix, int count, const std::string& suffix)
    {
        std::string text;

        for (int i = 0; i < count; ++i)
            text += prefix + std::to_string (i) + suffix;

        return text;
    };

    struct Case
    {
        const char* name;
        GeneratedState state;
        // Gets the saved text parsed again, not the processor's own tree, so it sees what a host
        // would store.
        std::function<void (const juce::XmlElement& saved)> check;
    };

    const auto unknownChildren = [] (const juce::XmlElement& saved)
    {
        juce::StringArray tags;

        for (const auto* child : saved.getChildIterator())
            if (! child->hasTagName ("PARAM"))
                tags.add (child->getTagName());

        return tags;
    };

    // Counts as withDepth does, with the root as level 1.
    const auto deepest = [] (const juce::XmlElement& saved)
    {
        int depth = 1;

        for (const auto* child = saved.getChildByName ("n"); child != nullptr; child = child->getChildByName ("n"))
            ++depth;

        return depth;
    };

    GeneratedState manyChildren, tooManyChildren, manyAttributes, deep, tooDeep;
    manyChildren.children = numbered ("<u", 7900, "/>");
    // Still within the reader's 8,192 '<', so the state loads, but more than a save can hold.
    tooManyChildren.children = numbered ("<u", 8143, "/>");
    manyAttributes.rootAttributes = numbered (" u", 3900, "=\"1\"");
    deep = GeneratedState::withDepth (31);
    tooDeep = GeneratedState::withDepth (32);

    // The bounds leave room for the rest of the state, which shares the byte total: of 204,800
    // bytes, notes must keep more than 194,560. In the escape case length() counts characters, so
    // 81,920 bytes make at most 27,306, and more than 25,600 must be there. At 32 levels the
    // nested child is gone altogether, not shortened.
    const Case cases[] {
        { "7,900 unknown children", manyChildren, [&] (const juce::XmlElement& saved)
          { EXPECT_EQ (unknownChildren (saved).size(), 7900); } },
        { "more children than any save can hold: the first are kept", tooManyChildren, [&] (const juce::XmlElement& saved)
          {
              const auto tags = unknownChildren (saved);
              EXPECT_GT (tags.size(), 8000);
              EXPECT_LT (tags.size(), 8143);

              // Names without a gap from u0 on show that what was left out came from the end.
              for (int i = 0; i < tags.size(); ++i)
                  ASSERT_EQ (tags[i], "u" + juce::String (i));
          } },
        { "3,900 unknown root attributes", manyAttributes, [] (const juce::XmlElement& saved)
          {
              for (int i = 0; i < 3900; ++i)
                  ASSERT_EQ (saved.getStringAttribute ("u" + juce::String (i)), "1") << i;
          } },
        { "200 KiB of ASCII text", GeneratedState::withBytes (200 * 1024, "x"), [] (const juce::XmlElement& saved)
          { EXPECT_GT (saved.getStringAttribute ("notes").length(), 190 * 1024); } },
        { "80 KiB of text written as 8-byte escapes", GeneratedState::withBytes (80 * 1024, "\xe5\xa3\xb0"), [] (const juce::XmlElement& saved)
          { EXPECT_GT (saved.getStringAttribute ("notes").length(), 25 * 1024); } },
        { "nested 31 deep", deep, [&] (const juce::XmlElement& saved)
          { EXPECT_EQ (deepest (saved), 31); } },
        { "nested 32 deep, one more than a preset file can hold", tooDeep, [&] (const juce::XmlElement& saved)
          { EXPECT_EQ (saved.getChildByName ("n"), nullptr); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restore (*loaded, hostBlockOfBytes (c.state.text()));
        ASSERT_EQ (valueOf (*loaded, "compressorAttack"), 2.0f) << "the state loads";

        const auto block = saveState (*loaded);
        const auto saved = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9));
        ASSERT_NE (saved, nullptr);
        c.check (*saved);
    }
}

namespace
{
    /** A few random changes of a state where they matter: markup, attributes and text that a save
        writes longer, whole pieces removed or repeated, value texts that are no numbers. */
    std::string mutated (std::string text, juce::Random& random)
    {
        static const std::vector<std::string> insertions {
            "<u/>", "<u/><u/><u/><u/><u/><u/><u/><u/>", " a=\"1\"", " b=\"2\" c=\"3\" d=\"4\"", "\xc3\xa9", "\xe5\xa3\xb0\xe5\xa3\xb0", "\xf0\x9f\x98\x80",
            "\t", "&quot;", "&#10;", "<n><n><n/></n></n>", "<PARAM id=\"lowGain\" value=\"3\"/>", "<PARAM id=\"tapeMix\"/>", " x=\"" + std::string (4000, 'x') + "\"",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
        };
        // Ten entries, the same number that the draw in case 2 uses, so both have to change
        // together.
        const char* const valueTexts[] { "1e9999999999", "-1e4294967297", "", " 3", "0x10", "nan", "-0", "1.5e1", "7", "--20" };

        // The range excludes its end, so 1 to 5 changes are made, each on the result of the one
        // before.
        for (int change = random.nextInt ({ 1, 6 }); --change >= 0;)
        {
            const auto at = static_cast<size_t> (random.nextInt (static_cast<int> (text.size())));

            switch (random.nextInt (4))
            {
                case 0: // after a tag or inside one, where markup and attributes fit
                {
                    const auto before = text.find_first_of (" >", at);

                    // Behind a '>' the piece goes between elements. At a blank it goes in front of
                    // it, so an attribute entry, which brings its own leading blank, fits inside
                    // the tag.
                    if (before != std::string::npos)
                        text.insert (text[before] == '>' ? before + 1 : before, insertions[static_cast<size_t> (random.nextInt (static_cast<int> (insertions.size())))]);

                    break;
                }

                case 1: // a whole element or attribute goes
                {
                    const auto end = text.find_first_of ("/\"", at);

                    // Cuts from the random position through the next slash or quote, 64 bytes at
                    // most, so a long attribute value loses a piece instead of disappearing.
                    if (end != std::string::npos)
                        text.erase (at, std::min<size_t> (end - at + 1, 64));

                    break;
                }

                case 2: // a value text becomes something else
                {
                    const auto value = text.find ("value=\"", at);
                    // A failed first search is passed on as npos, so the one test below covers
                    // both searches. The 7 skips the name, the equals sign and the opening quote.
                    const auto end = value == std::string::npos ? value : text.find ('"', value + 7);

                    if (end != std::string::npos)
                        text.replace (value + 7, end - value - 7, valueTexts[random.nextInt (10)]);

                    break;
                }

                default: // a piece is repeated
                {
                    // 1 to 1,999 bytes, or fewer near the end of the text. substr makes a copy, so
                    // the text can be inserted into itself; the piece may begin or end inside a
                    // tag.
                    const auto length = std::min<size_t> (static_cast<size_t> (random.nextInt ({ 1, 2000 })), text.size() - at);
                    text.insert (at, text.substr (at, length));
                    break;
                }
            }
        }

        return text;
    }

    std::string fixtureText (const char* name)
    {
        const auto block = fixture (name);
        return { static_cast<const char*> (block.getData()) + 8, block.getSize() - 9 };
    }

    struct MutationBase
    {
        const char* name;
        // A function and not the text itself, because the array below is set up before the tests
        // run and generating a state needs a processor. The test body calls it.
        std::function<std::string()> text;
    };

    // 8188 and 4092 stop 4 short of the reader's limits, so a few changes can land on either side
    // of them. 260 KiB of the 3-byte character grow to about 690 KiB when saved.
    const MutationBase mutationBases[] {
        { "Plain", []
          { return GeneratedState {}.text(); } },
        { "NearTheMarkupLimit", []
          { return GeneratedState::withMarkup (8188, true).text(); } },
        { "NearTheAttributeLimit", []
          { return GeneratedState::withAttributes (4092, false).text(); } },
        { "EscapedTextNearThePresetFileLimit", []
          { return GeneratedState::withBytes (260 * 1024, "\xe5\xa3\xb0").text(); } },
        { "MarkupLimitFixture", []
          { return fixtureText ("limit-lt-8192-missing-param"); } },
        { "AttributeLimitFixture", []
          { return fixtureText ("limit-attrs-4096-nodecl"); } },
        { "PresetUnloadableFixture", []
          { return fixtureText ("preset-unloadable-8192"); } },
    };

    // GoogleTest finds this overload through the parameter's namespace when it prints a parameter;
    // without it, messages would show the raw bytes of the struct.
    void PrintTo (const MutationBase& base, std::ostream* out)
    {
        *out << base.name;
    }

    class MutatedStates : public SaveReload, public ::testing::WithParamInterface<MutationBase>
    {
    };
} // namespace

// Each base a test of its own, so that they run side by side.
TEST_P (MutatedStates, ComeBackFromTheirOwnSaves)
{
    const auto base = GetParam().text();
    // Seeded from the name, so a mutation number in a failure means the same text on the next run.
    // Renaming a base or changing the draws in mutated gives other texts.
    juce::Random random (juce::String (GetParam().name).hashCode64());

    for (int i = 0; i < 300; ++i)
    {
        const auto text = mutated (base, random);

        SCOPED_TRACE ("mutation " + std::to_string (i));
        // A changed text may be refused. loaded then keeps the state it had, and that has to
        // survive its own save too.
        restore (*loaded, hostBlockOfBytes (text));

        ASSERT_TRUE (hostStateComesBack (*loaded, *other));

        // Files cost more than blocks: every tenth goes through a preset as well.
        if (i % 10 == 0)
        {
            ASSERT_TRUE (presetComesBack (*loaded, *other));
        }
    }
}

// GoogleTest accepts letters, digits and underscores in these names and requires them to be
// unique, hence the spelling in mutationBases.
INSTANTIATE_TEST_SUITE_P (SaveReload, MutatedStates, ::testing::ValuesIn (mutationBases),
                          [] (const ::testing::TestParamInfo<MutationBase>& base)
                          { return std::string (base.param.name); });

} // namespace brannoval::test
