#include "editor/WindowSize.h"

#include "state/UntrustedFile.h"
#include "state/UserFolders.h"

#include <algorithm>

namespace brannoval::window
{

namespace
{
    const juce::String sizeKey { "windowSize" };

    // 100 % shows the design at three quarters of its size.
    constexpr double designScaleAtFullSize = 0.75;
    constexpr double smallestScale = 0.625;
    constexpr double largestScale = 1.5;
    constexpr int largerDefaultPercent = 125;
    constexpr int smallerDefaultPercent = 100;
    // Room left beside the larger default window for the host's own panels.
    constexpr double displayRoomPixels = 120.0;

    juce::PropertiesFile::Options settingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Settings";
        options.filenameSuffix = ".xml";
        options.folderName = "Brannoval DSP";
        options.osxLibrarySubFolder = "Application Support";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = 3000;
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        return options;
    }

    // The file holds one short value; anything far larger is not ours.
    constexpr size_t maxSettingsBytes = 64 * 1024;

    // The framework's settings object reads its file itself, without the care a file in the user's
    // folders needs: it waits on a FIFO and fetches an external DTD. So it is given the file only when
    // the file is absent or our reader accepts it; otherwise it gets none, and the settings last for
    // this process only.
    juce::File fileSafeToRead (const juce::File& file)
    {
        if (! file.exists())
            return file;

        return state::readUntrustedXml (file, maxSettingsBytes) != nullptr ? file : juce::File();
    }

    double widthAt (int percent, float layoutWidth)
    {
        return percent * designScaleAtFullSize / 100.0 * static_cast<double> (layoutWidth);
    }
} // namespace

juce::PropertiesFile& settings()
{
    static const auto options = settingsOptions();
    static juce::PropertiesFile file { fileSafeToRead (userFolders::settings().getChildFile (options.applicationName + options.filenameSuffix)),
                                       options };
    return file;
}

int storedPercent()
{
    return settings().getIntValue (sizeKey);
}

int initialPercent (int stored, std::optional<int> displayUserAreaWidth, float layoutWidth)
{
    if (std::find (choices.begin(), choices.end(), stored) != choices.end())
        return stored;

    const auto widthNeeded = widthAt (largerDefaultPercent, layoutWidth) + displayRoomPixels;

    if (displayUserAreaWidth.has_value() && *displayUserAreaWidth >= widthNeeded)
        return largerDefaultPercent;

    return smallerDefaultPercent;
}

int initialPercent (float layoutWidth)
{
    std::optional<int> displayWidth;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        displayWidth = display->userArea.getWidth();

    return initialPercent (storedPercent(), displayWidth, layoutWidth);
}

double aspectRatio (float layoutWidth, float designHeight)
{
    return static_cast<double> (layoutWidth / designHeight);
}

void applySize (juce::AudioProcessorEditor& editor, float layoutWidth, double aspect, int percent)
{
    const auto designWidth = static_cast<double> (layoutWidth);

    editor.setResizable (true, true);
    editor.setResizeLimits (juce::roundToInt (smallestScale * designWidth),
                            juce::roundToInt (smallestScale * designWidth / aspect),
                            juce::roundToInt (largestScale * designWidth),
                            juce::roundToInt (largestScale * designWidth / aspect));

    if (auto* constrainer = editor.getConstrainer())
        constrainer->setFixedAspectRatio (aspect);

    const auto width = widthAt (percent, layoutWidth);
    editor.setSize (juce::roundToInt (width), juce::roundToInt (width / aspect));
}

std::function<void (int)> sizeCallback (juce::AudioProcessorEditor& editor, float layoutWidth, double aspect)
{
    return [&editor, layoutWidth, aspect] (int percent)
    {
        settings().setValue (sizeKey, percent);
        // Saved at once so that an editor opened right after, in any instance, starts at this size.
        settings().saveIfNeeded();
        applySize (editor, layoutWidth, aspect, percent);
    };
}

} // namespace brannoval::window
