#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>

namespace brannoval::fuzz
{

void initialise()
{
    static const bool initialised = []
    {
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("brannoval-fuzz-home", {}, false);

        for (const auto& [variable, folder] : { std::pair { "HOME", home },
                                                std::pair { "XDG_DATA_HOME", home.getChildFile (".local/share") },
                                                std::pair { "XDG_CONFIG_HOME", home.getChildFile (".config") },
                                                std::pair { "XDG_CACHE_HOME", home.getChildFile (".cache") } })
        {
            folder.createDirectory();
            setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
        }

        juce::initialiseJuce_GUI();
        return true;
    }();

    juce::ignoreUnused (initialised);
}

void requireUsableParameters (DruskStripAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto value = processor.apvts.getRawParameterValue (ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();

        if (!std::isfinite (value) || value < range.start || value > range.end || !std::isfinite (ranged->getValue()))
            std::abort();
    }
}

juce::File presetFolder()
{
    return presets::PresetManager::folderFor ("Brannoval Channel Strip");
}

} // namespace brannoval::fuzz
