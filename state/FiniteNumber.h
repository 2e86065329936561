#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace brannoval::state
{

/** The number a text holds when the whole text is one finite decimal number in the form the state
    writes (no blanks, no '+', no hexadecimal, no trailing characters); nothing otherwise, also when
    the number is beyond the range of a double. Every number of a state or preset file is read
    through this: the framework's reader takes any leading part of a text, reads a text without
    digits as 0 and lets a long exponent overflow. */
std::optional<double> finiteNumber (const juce::String& text);

} // namespace brannoval::state
