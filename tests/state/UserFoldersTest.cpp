/*
 * Checks where the user folders resolve for different values of the XDG variables. An absolute
 * path becomes the base, while an unset variable falls back to the usual place under the home
 * folder, as does an empty or relative one in the presets cases. Each case changes its variable
 * just for its own check and then puts the old value back.
 */
#include <gtest/gtest.h>

#include "state/UserFolders.h"

#include <cstdlib>
#include <optional>

namespace brannoval::test
{
namespace
{
    /** Sets or clears an environment variable for one scope. */
    class ScopedVariable
    {
    public:
        // A null value removes the variable, whereas an empty string sets it to nothing; the cases
        // need both.
        ScopedVariable (const char* nameToSet, const char* value) :
            name (nameToSet)
        {
            // Copied before the change, since setenv or unsetenv may invalidate the pointer from
            // getenv.
            if (const auto* old = std::getenv (name))
                previous = juce::String::fromUTF8 (old);

            if (value == nullptr)
                unsetenv (name);
            else
                setenv (name, value, 1);
        }

        ~ScopedVariable()
        {
            if (previous.has_value())
                setenv (name, previous->toRawUTF8(), 1);
            else
                unsetenv (name);
        }

    private:
        // Just the pointer is kept, so the name must outlive this object; the string literals used
        // here do.
        const char* name;
        std::optional<juce::String> previous;
    };
} // namespace

TEST (UserFolders, FollowTheXdgBaseDirectories)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case
    {
        const char* variable;
        const char* value;
        // Called in the loop once the variable is set; a folder stored in the table would have
        // been resolved too early.
        std::function<juce::File()> folder;
        juce::File expected;
    };

    const Case cases[] {
        { "XDG_DATA_HOME", "/srv/data", userFolders::presets, juce::File ("/srv/data/Brannoval DSP/Presets") },
        { "XDG_DATA_HOME", nullptr, userFolders::presets, home.getChildFile (".local/share/Brannoval DSP/Presets") },
        { "XDG_DATA_HOME", "", userFolders::presets, home.getChildFile (".local/share/Brannoval DSP/Presets") },
        { "XDG_DATA_HOME", "relative/path", userFolders::presets, home.getChildFile (".local/share/Brannoval DSP/Presets") },
        { "XDG_CONFIG_HOME", "/srv/config", userFolders::settings, juce::File ("/srv/config/Brannoval DSP") },
        { "XDG_CONFIG_HOME", nullptr, userFolders::settings, home.getChildFile (".config/Brannoval DSP") },
        { "XDG_CACHE_HOME", "/srv/cache", userFolders::updateCheckCache, juce::File ("/srv/cache/Brannoval Audio") },
        { "XDG_CACHE_HOME", nullptr, userFolders::updateCheckCache, home.getChildFile (".cache/Brannoval Audio") },
    };

    for (const auto& c : cases)
    {
        // Needs a name: an unnamed temporary would restore the old value before the check ran.
        const ScopedVariable variable (c.variable, c.value);
        EXPECT_EQ (c.folder(), c.expected) << c.variable << " = " << (c.value == nullptr ? "(unset)" : c.value);
    }
}

} // namespace brannoval::test
