#pragma once

#include <juce_core/juce_core.h>

namespace brannoval::state
{

/** The decimal integer at the start of a text, after optional blanks and a sign; 0 without digits.
    Saturates at the limits of int64 instead of overflowing: the text may come from any file. */
juce::int64 leadingInteger (const juce::String& text);

} // namespace brannoval::state
