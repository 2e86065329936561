#pragma once

#include <juce_core/juce_core.h>

namespace brannoval::presets
{

/** A preset name in upper case, by the Unicode case mapping whatever locale the host process runs in. */
juce::String upperCaseName (const juce::String& name);

/** True when `a` comes before `b` in the preset list: ignoring letter case, and names that differ only in
    case in a fixed order, so both stay listed as two presets. */
bool comesBeforeInList (const juce::String& a, const juce::String& b);

} // namespace brannoval::presets
