#include "editor/UpdateCheck.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
// Tests never touch the real user's settings, presets or caches.
juce::File pointUserFoldersAtTemporaryHome()
{
    // Test programs run in parallel: each gets a home of its own.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("brannoval-test-home-" + juce::String (getpid()), {}, false);
    home.createDirectory();

    const auto set = [] (const char* name, const juce::File& folder)
    {
        folder.createDirectory();
        setenv (name, folder.getFullPathName().toRawUTF8(), 1);
    };

    set ("HOME", home);
    set ("XDG_CONFIG_HOME", home.getChildFile (".config"));
    set ("XDG_DATA_HOME", home.getChildFile (".local/share"));
    set ("XDG_CACHE_HOME", home.getChildFile (".cache"));

    // A fresh, empty update-check answer: no editor that a test opens starts a fetch.
    UpdateCheck::writeCache (UpdateCheck::cacheLocation(), UpdateCheck::nowMs(), {});

    // Requests that tests make to servers of their own on 127.0.0.1 never go through a proxy.
    setenv ("no_proxy", "*", 1);
    setenv ("NO_PROXY", "*", 1);
    return home;
}
} // namespace

// Read by the leak checker of the sanitizer build: fontconfig's own initialisation, made when a preset
// name needs a system typeface, leaves a small block with no pointer to it.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

int main (int argc, char** argv)
{
    const auto home = pointUserFoldersAtTemporaryHome();
    testing::InitGoogleTest (&argc, argv);
    auto result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
