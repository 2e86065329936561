/*
 * Works out the per-user folders for presets, settings and the update-check cache. Three base
 * folders, for data, configuration and cache, are chosen per platform, and the public functions
 * append the maker's sub-folders to them. On macOS the three bases are one and the same folder.
 */
#include "state/UserFolders.h"

#include <cstdlib>

namespace brannoval::userFolders
{
namespace
{
    const juce::String makerFolder { "Brannoval DSP" };
    const juce::String updateCheckFolder { "Brannoval Audio" };

#if JUCE_MAC
    juce::File applicationSupport()
    {
        // JUCE's application data directory on macOS is ~/Library itself, so the sub-folder has to
        // be added here.
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support");
    }

    juce::File dataHome() { return applicationSupport(); }
    juce::File configHome() { return applicationSupport(); }
    juce::File cacheHome() { return applicationSupport(); }
#else
    // An unset, empty or relative variable counts as unset, as the XDG base directory rules say.
    juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
    {
        // With XDG_DATA_HOME set to "/srv/data" that path is used as it stands; "data" or an empty
        // value falls through to ~/.local/share.
        if (const auto* value = std::getenv (variable))
            if (const auto path = juce::String::fromUTF8 (value); path.startsWithChar ('/'))
                return juce::File (path);

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
    }

    juce::File dataHome() { return xdgFolder ("XDG_DATA_HOME", ".local/share"); }
    juce::File configHome() { return xdgFolder ("XDG_CONFIG_HOME", ".config"); }
    juce::File cacheHome() { return xdgFolder ("XDG_CACHE_HOME", ".cache"); }
#endif
} // namespace

juce::File presets()
{
    return dataHome().getChildFile (makerFolder).getChildFile ("Presets");
}

juce::File settings()
{
    return configHome().getChildFile (makerFolder);
}

juce::File updateCheckCache()
{
    return cacheHome().getChildFile (updateCheckFolder);
}

} // namespace brannoval::userFolders
