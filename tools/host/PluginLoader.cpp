/*
 * Turns a path or URI into a plug-in description and then into an instance. load goes through
 * findDescription, which sends URIs and .lv2 folders to the LV2 format and .vst3 bundles to the
 * VST3 one; an LV2 bundle is first reduced to the URI in its manifest, so both LV2 routes end in
 * findLv2Uri. They share one format manager, in which the LV2 format is made once, by the first
 * LV2 request. load does not call prepareInstance; that is a separate step.
 */
#include "tools/host/PluginLoader.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace brannoval::host
{

namespace
{
    juce::AudioPluginFormat* findFormat (juce::AudioPluginFormatManager& formats, const juce::String& name)
    {
        for (auto* format : formats.getFormats())
            if (format->getName() == name)
                return format;

        return nullptr;
    }

    bool looksLikeUri (const juce::String& text)
    {
        return text.contains ("://") && ! juce::File::isAbsolutePath (text);
    }

    /** Points HOME at a folder that does not exist for as long as it lives: JUCE's LV2 hosting reads
        every bundle in ~/.lv2 when it is created, and an installed copy of a plug-in read there would
        stand in for the bundle asked for. */
    class ScopedHomeWithoutBundles
    {
    public:
        ScopedHomeWithoutBundles()
        {
            // The value is copied because setenv may invalidate the pointer that getenv returned.
            // An unset HOME leaves savedHome empty, so that the destructor unsets it again.
            if (const auto* home = std::getenv ("HOME"))
                savedHome = home;

            const auto nowhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("brannoval-no-bundles", {});
            setenv ("HOME", nowhere.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedHomeWithoutBundles()
        {
            if (savedHome.has_value())
                setenv ("HOME", savedHome->c_str(), 1);
            else
                unsetenv ("HOME");
        }

        ScopedHomeWithoutBundles (const ScopedHomeWithoutBundles&) = delete;
        ScopedHomeWithoutBundles& operator= (const ScopedHomeWithoutBundles&) = delete;

    private:
        std::optional<std::string> savedHome;
    };
} // namespace

juce::String lv2PluginUriInManifest (const juce::String& manifestText)
{
    // JUCE writes each subject as "<uri>" on its own line, followed by its "a <type>" line.
    juce::String subject;

    // subject holds the latest line of the form <uri>, so a type line is matched to the subject
    // above it. With "<urn:x>" and then "a lv2:Plugin ;" the result is "urn:x"; the first plug-in
    // wins and later ones are not looked at.
    for (const auto& rawLine : juce::StringArray::fromLines (manifestText))
    {
        const auto line = rawLine.trim();

        if (line.startsWithChar ('<') && line.endsWithChar ('>'))
            subject = line.substring (1, line.length() - 1);
        else if (subject.isNotEmpty() && line.startsWith ("a lv2:Plugin"))
            return subject;
    }

    return {};
}

void prepareInstance (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
{
    instance.prepareToPlay (sampleRate, blockSize);

    if (instance.getPluginDescription().pluginFormatName == "VST3")
    {
        // While active at the same rate and block size, JUCE's VST3 host ignores another
        // prepareToPlay, so the release is what makes the second call a real activation.
        instance.releaseResources();
        instance.prepareToPlay (sampleRate, blockSize);
    }
}

PluginLoader::PluginLoader()
{
    formats.addFormat (new juce::VST3PluginFormat());
}

juce::AudioPluginFormat& PluginLoader::lv2Format (bool readInstalledBundles)
{
    // readInstalledBundles counts just on the call that makes the format; afterwards the existing
    // one is returned whatever is passed. findLv2Bundle relies on this: its call with false must
    // come before findLv2Uri asks with true.
    if (auto* format = findFormat (formats, "LV2"))
        return *format;

    if (readInstalledBundles)
    {
        formats.addFormat (new juce::LV2PluginFormat());
    }
    else
    {
        const ScopedHomeWithoutBundles withoutUserBundles;
        formats.addFormat (new juce::LV2PluginFormat());
    }

    return *findFormat (formats, "LV2");
}

juce::Result PluginLoader::load (const juce::String& plugin, double sampleRate, int blockSize, LoadedPlugin& loaded)
{
    if (auto found = findDescription (plugin, loaded.description); found.failed())
        return found;

    juce::String error;
    // The assignment destroys an instance that loaded held before. On failure the instance is
    // null, while the description has already been replaced.
    loaded.instance = formats.createPluginInstance (loaded.description, sampleRate, blockSize, error);

    if (loaded.instance == nullptr)
        return juce::Result::fail ("could not instantiate " + plugin + ": " + (error.isEmpty() ? "no reason given" : error));

    return juce::Result::ok();
}

juce::Result PluginLoader::findDescription (const juce::String& plugin, juce::PluginDescription& description)
{
    if (looksLikeUri (plugin))
        return findLv2Uri (plugin, description);

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (plugin);

    if (! file.exists())
        return juce::Result::fail ("no such plug-in: " + file.getFullPathName());

    if (file.hasFileExtension ("lv2"))
        return findLv2Bundle (file, description);

    if (! file.hasFileExtension ("vst3"))
        return juce::Result::fail ("not a .vst3 or .lv2 bundle: " + file.getFullPathName());

    juce::OwnedArray<juce::PluginDescription> found;
    findFormat (formats, "VST3")->findAllTypesForFile (found, file.getFullPathName());

    if (found.isEmpty())
        return juce::Result::fail ("no VST3 plug-in could be loaded from " + file.getFullPathName());

    // A bundle can hold several plug-ins; the first is taken.
    description = *found.getFirst();
    return juce::Result::ok();
}

juce::Result PluginLoader::findLv2Bundle (const juce::File& bundle, juce::PluginDescription& description)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl");
    // A missing manifest reads as an empty string, so it fails below like one that declares no
    // plug-in.
    const auto uri = lv2PluginUriInManifest (manifest.loadFileAsString());

    if (uri.isEmpty())
        return juce::Result::fail ("no LV2 plug-in declared in " + manifest.getFullPathName());

    // The bundle's folder is searched, and ~/.lv2 is not: lilv keeps the first plug-in read with a URI.
    lv2Format (false).searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    return findLv2Uri (uri, description);
}

juce::Result PluginLoader::findLv2Uri (const juce::String& uri, juce::PluginDescription& description)
{
    juce::OwnedArray<juce::PluginDescription> found;
    lv2Format (true).findAllTypesForFile (found, uri);

    if (found.isEmpty())
        return juce::Result::fail ("no LV2 plug-in with the URI " + uri);

    description = *found.getFirst();
    return juce::Result::ok();
}

} // namespace brannoval::host
