#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace brannoval::presets
{

/** One preset of a product's factory table: values in the parameters' own units, applied in order
    over the defaults. */
struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
    juce::String category;
    /** An earlier name, still recognised when a saved host state names it; empty when none. */
    juce::String formerName;
};

} // namespace brannoval::presets
