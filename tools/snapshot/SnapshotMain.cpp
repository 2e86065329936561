// Renders the editor, as the plug-in builds it, to a PNG file:
//     brannoval-snapshot <output.png> [<width in pixels>]
// The width defaults to the design width of 1600; the height follows the editor's aspect ratio.
// Needs a display (run it under xvfb-run on a headless machine).

#include "editor/UpdateCheck.h"
#include "engine/processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr int designWidth = 1600;
constexpr int designHeight = 774;
constexpr int settleMs = 300;

// The picture shows a fresh install: no user settings or presets, and no update check (a fresh,
// empty answer in the cache keeps the editor from asking the network).
juce::File useTemporaryHome()
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("brannoval-snapshot-" + juce::String (getpid()), {}, false);

    for (const auto& [variable, folder] : { std::pair<const char*, juce::File> { "HOME", home },
                                            { "XDG_CONFIG_HOME", home.getChildFile (".config") },
                                            { "XDG_DATA_HOME", home.getChildFile (".local/share") },
                                            { "XDG_CACHE_HOME", home.getChildFile (".cache") } })
    {
        folder.createDirectory();
        setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
    }

    UpdateCheck::writeCache (UpdateCheck::cacheLocation(), UpdateCheck::nowMs(), {});
    return home;
}

// Lets the editor finish what it posts to the message loop after construction.
void settle()
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (settleMs);

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

int snapshot (const juce::File& output, int width)
{
    DruskStripAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
    editor->setSize (width, juce::roundToInt (static_cast<double> (width) * designHeight / designWidth));
    settle();

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    if (! writePng (image, output))
    {
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << output.getFullPathName() << " " << image.getWidth() << " x " << image.getHeight() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto width = argc == 3 ? std::atoi (argv[2]) : designWidth;

    if (argc < 2 || argc > 3 || width < 1000 || width > 2400)
    {
        std::cerr << "usage: brannoval-snapshot <output.png> [<width in pixels, 1000 to 2400>]\n";
        return 2;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto home = useTemporaryHome();
    auto result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = snapshot (output, width);
    }
    home.deleteRecursively();
    return result;
}
