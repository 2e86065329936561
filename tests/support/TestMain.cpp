#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
// Tests never touch the real user's settings, presets or caches.
void pointUserFoldersAtTemporaryHome()
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("brannoval-test-home", {}, false);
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
}
}

int main (int argc, char** argv)
{
    pointUserFoldersAtTemporaryHome();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
