// The standalone application's entry point: the framework's own, after a look at the settings file of
// the framework's standalone wrapper.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <sys/stat.h>
#include <unistd.h>

juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
// The wrapper reads its settings file with a plain open, which waits for ever on a named pipe and reads
// a device without end. Anything but a file or a folder in its place holds no settings and is removed,
// so the wrapper starts with its defaults; it would replace it with a file when it saves anyway.
void removeWrapperSettingsThatAreNoFile()
{
    // Where the wrapper keeps them, by the wrapper's own options.
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    const auto path = options.getDefaultFile().getFullPathName();

    struct stat info
    {
    };

    if (::stat (path.toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode) && ! S_ISDIR (info.st_mode))
        ::unlink (path.toRawUTF8());
}
} // namespace

int main (int argc, char* argv[])
{
    removeWrapperSettingsThatAreNoFile();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
