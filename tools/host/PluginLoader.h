#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace brannoval::host
{

/** A plug-in instance together with the description the format gave for it. */
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

/** Finds a VST3 or LV2 plug-in and instantiates it through JUCE's plug-in hosting, as a DAW does.
    Lives on the message thread; keep it alive while its instances exist. */
class PluginLoader
{
public:
    PluginLoader();

    /** plugin: a .vst3 bundle, an .lv2 bundle folder or an LV2 plug-in's URI. */
    juce::Result load (const juce::String& plugin, double sampleRate, int blockSize, LoadedPlugin& loaded);

private:
    juce::Result findDescription (const juce::String& plugin, juce::PluginDescription& description);
    juce::Result findLv2Bundle (const juce::File& bundle, juce::PluginDescription& description);
    juce::Result findLv2Uri (const juce::String& uri, juce::PluginDescription& description);

    /** The LV2 format, made on first use. Made for a bundle, it reads no bundle in ~/.lv2; made for a
        URI, it reads ~/.lv2 and the system folders, where installed plug-ins live. */
    juce::AudioPluginFormat& lv2Format (bool readInstalledBundles);

    juce::AudioPluginFormatManager formats;
};

/** Prepares a hosted instance for playback so that the latency it then reports belongs to this rate and
    block size. A VST3 plug-in announces a new latency through the host's message loop, after which the
    host activates it again and reads the latency afresh; this host does that second activation at once. */
void prepareInstance (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);

/** The URI of the plug-in that an LV2 bundle's manifest.ttl declares, or empty. */
juce::String lv2PluginUriInManifest (const juce::String& manifestText);

} // namespace brannoval::host
