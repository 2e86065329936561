#pragma once

#include <juce_core/juce_core.h>

namespace brannoval::presets
{

/** A preset name in upper case, by the Unicode case mapping whatever locale the host process runs in. */
juce::String upperCaseName (const juce::String& name);

/** A preset name with every character that would break the line (control characters, line and
    paragraph separators) drawn as a space: a file name may hold a newline, a bar or menu row has one line. */
juce::String onOneLine (const juce::String& name);

} // namespace brannoval::presets
