#pragma once

#include "presets/FactoryPreset.h"

namespace brannoval::channelstrip
{

/** The channel strip's factory table, "Default" first; its order is the host's program order. */
std::vector<presets::FactoryPreset> factoryPresets();

/** The category names in the order the preset list shows them. */
const juce::StringArray& presetCategories();

} // namespace brannoval::channelstrip
