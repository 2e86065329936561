#pragma once

#include <juce_core/juce_core.h>

/** Numbers written as text with a decimal point and no digit grouping, whatever C++ locale the host
    process has set. The framework's own number-to-text conversions follow that locale, so every text
    the plug-in shows or saves goes through these instead; each gives exactly what the framework
    writes in the classic locale. */
namespace brannoval::numberText
{

/** `decimals` digits after the point, as juce::String (value, decimals) writes it. */
juce::String fixed (double value, int decimals);

/** At most six significant digits, no trailing zeros, as a standard stream writes a number by default
    and juce::String (value) does. */
juce::String general (double value);

/** The text the framework stores a double property as (juce::var): 16 significant digits with
    trailing zeros removed, a whole number with ".0", exponent form outside 1e-5..1e6. */
juce::String serialised (double value);

} // namespace brannoval::numberText
