#pragma once

#include <juce_core/juce_core.h>

/** A user preset folder of 10,000 presets in a temporary XDG_DATA_HOME, made on first use and removed
    when the process ends. Half the names are in lower case, so the list's ordering folds case. */
namespace manyPresets
{

constexpr int count = 10000;

/** The name of preset number `number` (0 to count - 1). */
juce::String nameOf (int number);

/** Makes the folder once, points XDG_DATA_HOME at its root and returns the folder. */
juce::File folder();

} // namespace manyPresets
