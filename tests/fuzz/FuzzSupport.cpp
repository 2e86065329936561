/*
 * Prepares the process for fuzzing and checks a processor's parameters after an input.
 * initialise() has to run before the first processor is built or a preset folder is asked for,
 * because it redirects the user folders through environment variables.
 */
#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace brannoval::fuzz
{

void initialise()
{
    // The static's initialiser does the work, so later calls cost only its guard.
    static const bool initialised = []
    {
        // An unused name keeps files of an earlier run from being picked up.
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
    // Looked up once per processor (they live for the whole run): looking each raw value up by its ID
    // for every input costs more than a load.
    using RawValues = std::vector<std::pair<juce::RangedAudioParameter*, std::atomic<float>*>>;
    // Keyed by address: a processor destroyed and replaced at the same address would be checked
    // through dangling pointers.
    static std::map<DruskStripAudioProcessor*, RawValues> rawValuesOf;
    auto& rawValues = rawValuesOf[&processor];

    if (rawValues.empty())
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                rawValues.emplace_back (ranged, processor.apvts.getRawParameterValue (ranged->paramID));

    for (const auto& [ranged, raw] : rawValues)
    {
        const auto value = raw->load();
        const auto& range = ranged->getNormalisableRange();

        // Finiteness needs its own test, since a NaN passes both range comparisons. Both ends of
        // the range are allowed.
        if (! std::isfinite (value) || value < range.start || value > range.end || ! std::isfinite (ranged->getValue()))
            std::abort();
    }
}

juce::File presetFolder()
{
    return presets::PresetManager::folderFor ("Brannoval Channel Strip");
}

} // namespace brannoval::fuzz
