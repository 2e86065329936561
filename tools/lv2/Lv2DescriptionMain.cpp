/*
 * Completes the bundle in four steps, chained so that the first failure skips the rest and ends in
 * exit code 1. The preset URIs are read from the manifest before anything is written, and serve
 * both the presets' file and the manifest's new entries. The two new files come before the
 * manifest that names them, so if either fails the manifest stays as it was.
 */
#include "engine/processor/PluginProcessor.h"
#include "tools/lv2/Lv2Description.h"

#include <iostream>

// Run after JUCE's helper has written the bundle's manifest.ttl and dsp.ttl: adds the extra
// description and the presets' own file, and names them in the manifest.
// Usage: brannoval-lv2-description <the .lv2 bundle folder>
namespace
{
bool rewrite (const juce::File& file, const std::function<juce::String (const juce::String&)>& change)
{
    if (! file.existsAsFile())
    {
        std::cerr << "no " << file.getFullPathName() << '\n';
        return false;
    }

    const auto before = file.loadFileAsString();
    const auto after = change (before);
    // Text that comes back unchanged counts as success and leaves the file untouched.
    return after == before || file.replaceWithText (after, false, false, "\n");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "Usage: brannoval-lv2-description <the .lv2 bundle folder>\n";
        return 2;
    }

    // Declared before the processor, so JUCE is still running when the processor is destroyed.
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::String uri (JucePlugin_LV2URI);

    const DruskStripAudioProcessor processor;
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");
    // A missing manifest gives an empty text here; it is rewrite that reports it.
    const auto presets = brannoval::lv2::presetUris (manifestFile.loadFileAsString());

    const auto listDescriptions = [&uri, &presets] (const juce::String& manifest)
    { return brannoval::lv2::withPresetsListed (brannoval::lv2::withDescriptionListed (manifest, uri), presets); };

    const auto write = [&bundle] (const char* fileName, const juce::String& text)
    { return bundle.getChildFile (fileName).replaceWithText (text, false, false, "\n"); };

    auto written = write (brannoval::lv2::descriptionFileName, brannoval::lv2::describe (processor, uri));
    written = written && write (brannoval::lv2::presetsFileName, brannoval::lv2::describePresets (presets, processor.getName()));
    written = written && rewrite (manifestFile, listDescriptions);
    written = written && rewrite (bundle.getChildFile ("dsp.ttl"), brannoval::lv2::withoutEmptyMailbox);

    if (! written)
    {
        std::cerr << "could not complete the LV2 description in " << bundle.getFullPathName() << '\n';
        return 1;
    }

    return 0;
}
