// Every number of a state or preset file is one finite number in full or counts as missing: no
// leading part of a text is taken, a text without digits is not 0, and an exponent too long for any
// integer neither wraps nor overflows.
#include "StateTestHelpers.h"

#include "state/FiniteNumber.h"
#include "state/StateXml.h"

namespace brannoval::test
{
namespace
{
    const juce::String sibling { "Brannoval Vocal Strip" };

    const char* const notNumbers[] { "", " ", "e5", "--20", "0x10", "nan", "inf", "-inf", "1e9999999999", "-1e4294967297", "1e400",
                                     " 3", "3 ", "3junk", "+5", "1,5", "\xd9\xa3" };

    // Width's default is not 0, which is mono: a text read as 0 shows.
    const juce::String width { "width" };
    constexpr float widthDefault = 100.0f;

    juce::File presetFile (const juce::String& product, const juce::String& children, const juce::String& version = "8")
    {
        userPresetFolder().createDirectory();
        auto file = userPresetFolder().getChildFile ("Numbers.brannoval-preset");
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BrannovalPreset product=\"" + product + "\" name=\"Numbers\"><Parameters stateVersion=\"" + version + "\">" + children + "</Parameters></BrannovalPreset>\r\n");
        return file;
    }

    class StrictNumbers : public UserFolderTest
    {
    };
} // namespace

TEST_F (StrictNumbers, TextsThatAreNotOneFiniteNumberCountAsMissing)
{
    for (const auto* text : notNumbers)
    {
        const auto context = "\"" + juce::String (text) + "\"";

        auto host = makeProcessor();
        setValue (*host, width, 130.0f);
        restoreXml (*host, "<Parameters stateVersion=\"8\">" + param (width, text) + "</Parameters>");
        EXPECT_EQ (valueOf (*host, width), widthDefault) << "host state, " << context;

        auto own = makeProcessor();
        setValue (*own, width, 130.0f);
        ASSERT_TRUE (own->presetManager.loadFile (presetFile ("Brannoval Channel Strip", param (width, text))));
        EXPECT_EQ (valueOf (*own, width), widthDefault) << "own preset, " << context;

        auto withSibling = makeProcessor();
        presets::PresetManager manager (withSibling->apvts, 8, DruskStripAudioProcessor::migrateSettings, "Brannoval Channel Strip", { sibling }, {});
        setValue (*withSibling, width, 130.0f);
        ASSERT_TRUE (manager.loadFile (presetFile (sibling, param (width, text))));
        EXPECT_EQ (valueOf (*withSibling, width), 130.0f) << "a sibling's preset is skipped, " << context;

        // Migration steps leave such a text alone, so the parameter takes its default too.
        auto migrated = makeProcessor();
        restoreXml (*migrated, "<Parameters stateVersion=\"6\">" + param ("highShelfFreq", text) + param ("compressorRatio", text) + "</Parameters>");
        EXPECT_EQ (valueOf (*migrated, "highShelfFreq"), 2.0f) << "migrated, " << context;
        EXPECT_EQ (valueOf (*migrated, "compressorRatio"), 4.0f) << "migrated, " << context;
    }
}

TEST_F (StrictNumbers, NumbersInAnyOfTheirFormsRead)
{
    const std::pair<const char*, float> cases[] {
        { "120", 120.0f },
        { "120.0", 120.0f },
        { "1.2e2", 120.0f },
        { "1.2E+2", 120.0f },
        { "12e1", 120.0f },
        { "1200e-1", 120.0f },
        { "120.", 120.0f },
        { "-0", 0.0f },
        { "1e-300", 0.0f },
    };

    for (const auto& [text, expected] : cases)
    {
        auto host = makeProcessor();
        restoreXml (*host, "<Parameters stateVersion=\"8\">" + param (width, text) + "</Parameters>");
        EXPECT_EQ (valueOf (*host, width), expected) << "host state, " << text;

        auto withSibling = makeProcessor();
        presets::PresetManager manager (withSibling->apvts, 8, DruskStripAudioProcessor::migrateSettings, "Brannoval Channel Strip", { sibling }, {});
        ASSERT_TRUE (manager.loadFile (presetFile (sibling, param (width, text))));
        EXPECT_EQ (valueOf (*withSibling, width), expected) << "sibling preset, " << text;
    }
}

// Parameters hold floats, written widened to a double: each comes back as the same float, and as
// the framework's reader took it back in every state saved so far.
TEST (StrictNumberReading, EveryValueTheStateWritesReadsBackExactly)
{
    juce::Random random (4);

    for (int i = 0; i < 200000; ++i)
    {
        const auto value = (random.nextFloat() - 0.5f) * std::pow (10.0f, static_cast<float> (random.nextInt ({ -44, 38 })));
        const auto text = state::serialiseDouble (static_cast<double> (value));
        const auto read = state::finiteNumber (text);

        ASSERT_TRUE (read.has_value()) << text;
        ASSERT_EQ (static_cast<float> (*read), value) << text;
        ASSERT_EQ (static_cast<float> (*read), static_cast<float> (text.getDoubleValue())) << text;
    }
}

TEST (StrictNumberReading, AnExponentBeyondAnyIntegerGivesTheDefault)
{
    juce::MemoryBlock block;
    juce::File (BRANNOVAL_STATE_FIXTURES_DIR).getChildFile ("exp-wrap-1e4294967297.bin").loadFileAsData (block);

    auto processor = makeProcessor();
    setValue (*processor, "compressorThreshold", -20.0f);
    restore (*processor, block);

    EXPECT_EQ (valueOf (*processor, "compressorThreshold"), 0.0f) << "\"-1e4294967297\" is no number a double holds";
}

} // namespace brannoval::test
