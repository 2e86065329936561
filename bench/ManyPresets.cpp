/*
 * The first call to folder() creates a temporary data home, saves one preset through the real
 * preset manager and copies its text under the other names. Later calls return the same folder.
 * Call it before constructing a processor that should see these presets, because that is when the
 * environment variable is set.
 */
#include "bench/ManyPresets.h"

#include "engine/processor/PluginProcessor.h"

#include <cstdlib>
#include <memory>

namespace manyPresets
{
namespace
{
    constexpr int settledMs = 2500;

    class TemporaryDataHome
    {
    public:
        TemporaryDataHome()
        {
            // The directory and the variable come first, so that the processor below saves into
            // the temporary folder.
            root.createDirectory();
            setenv ("XDG_DATA_HOME", root.getFullPathName().toRawUTF8(), 1);

            DruskStripAudioProcessor processor;
            auto& manager = processor.presetManager;
            const auto first = manager.save (nameOf (0));
            jassertquiet (first.wasOk());
            const auto content = manager.currentUserFile().loadFileAsString();

            for (int i = 1; i < count; ++i)
                manager.currentUserFile().getSiblingFile (nameOf (i) + brannoval::presets::PresetManager::fileExtension).replaceWithText (content);

            presets = manager.currentUserFile().getParentDirectory();

            // As a user's folder is: last changed more than a moment ago.
            juce::Thread::sleep (settledMs);
        }

        ~TemporaryDataHome() { root.deleteRecursively(); }

        const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("brannoval-bench-presets", {}, false);
        juce::File presets;
    };
} // namespace

juce::String nameOf (int number)
{
    // A bijection of 0..count-1 onto distinct numbers, so the files are not made in list order.
    const auto shuffled = (number * 7919) % 10007;
    // Number 1 becomes "vocal take 07919" and number 2 "Vocal Take 05831", as 15838 % 10007 =
    // 5831.
    return (number % 2 == 0 ? "Vocal Take " : "vocal take ") + juce::String (shuffled).paddedLeft ('0', 5);
}

juce::File folder()
{
    static TemporaryDataHome home;
    return home.presets;
}

} // namespace manyPresets
