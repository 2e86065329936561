/*
 * Loads the built VST3 and LV2 bundles through JUCE's hosting classes and checks that the programs
 * a host sees match channelstrip::factoryPresets. Both tests skip themselves when the bundle
 * directory is missing. VST3 programs are compared by position, LV2 ones as sorted names, followed
 * by a read of the bundle's manifest that ties each label to the program number it selects.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/FactoryPresets.h"

namespace brannoval::test
{
namespace
{
    juce::File artefacts()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("BRANNOVAL_BUILD_DIR", {}))
            .getChildFile ("BrannovalChannelStrip_artefacts/Release");
    }

    // Null when nothing is found under the identifier or the instance cannot be created. The error
    // text is dropped, so callers assert on the pointer.
    std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& identifier)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, identifier);

        if (found.isEmpty())
            return {};

        juce::String error;
        return format.createInstanceFromDescription (*found.getFirst(), 48000.0, 512, error);
    }

    void expectFactoryPrograms (juce::AudioPluginInstance& instance)
    {
        const auto factories = channelstrip::factoryPresets();
        // The counts must agree before the loop, since the program index also indexes the table.
        ASSERT_EQ (instance.getNumPrograms(), static_cast<int> (factories.size()));

        for (int i = 0; i < instance.getNumPrograms(); ++i)
            EXPECT_EQ (instance.getProgramName (i), factories[static_cast<size_t> (i)].name) << i;
    }
} // namespace

TEST (PluginFormats, Vst3ProgramListIsTheFactoryTable)
{
    const auto bundle = artefacts().getChildFile ("VST3/Brannoval Channel Strip.vst3");

    if (! bundle.isDirectory())
        GTEST_SKIP() << "no VST3 in this build: " << bundle.getFullPathName();

    juce::VST3PluginFormat format;
    auto instance = load (format, bundle.getFullPathName());
    ASSERT_NE (instance, nullptr);

    expectFactoryPrograms (*instance);
}

TEST (PluginFormats, Lv2PresetsAreTheFactoryTable)
{
    const auto bundle = artefacts().getChildFile ("LV2/Brannoval Channel Strip.lv2");

    if (! bundle.isDirectory())
        GTEST_SKIP() << "no LV2 in this build: " << bundle.getFullPathName();

    const auto factories = channelstrip::factoryPresets();

    // A host lists LV2 presets in no particular order: each must carry a factory name and select
    // the program of that name.
    juce::LV2PluginFormat format;
    // The LV2 plug-in is asked for by its URI, not by path, so the folder holding the bundle has
    // to be scanned first.
    format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    auto instance = load (format, "https://brannoval.com/plugins/channel-strip");
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->getNumPrograms(), static_cast<int> (factories.size()));

    juce::StringArray hostNames, factoryNames;

    for (int i = 0; i < instance->getNumPrograms(); ++i)
        hostNames.add (instance->getProgramName (i));

    for (const auto& preset : factories)
        factoryNames.add (preset.name);

    hostNames.sort (false);
    factoryNames.sort (false);
    EXPECT_EQ (hostNames, factoryNames);

    // manifest.ttl: each preset block names its label and the program it selects.
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    int presetsSeen = 0;

    // fromTokens splits at each single character it is given, so a blank line is first turned into
    // one control character. Splitting on the newlines themselves would cut a block into lines.
    for (const auto& block : juce::StringArray::fromTokens (manifest.replace ("\n\n", "\x01"), "\x01", {}))
    {
        if (! block.contains ("pset:Preset"))
            continue;

        const auto label = block.fromFirstOccurrenceOf ("rdfs:label \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        const auto program = block.fromFirstOccurrenceOf (":Program> \"", false, false).getIntValue();

        // The number comes from a text file, so its range is checked before it indexes the table.
        ASSERT_GE (program, 0) << label;
        ASSERT_LT (program, static_cast<int> (factories.size())) << label;
        EXPECT_EQ (label, factories[static_cast<size_t> (program)].name);
        ++presetsSeen;
    }

    // Without this count, a manifest with no preset block at all would pass the loop.
    EXPECT_EQ (presetsSeen, static_cast<int> (factories.size()));
}

} // namespace brannoval::test
