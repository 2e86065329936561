/*
 * Parses with std::from_chars, which ignores the locale, and accepts a number only if it uses up
 * the whole text.
 */
#include "state/FiniteNumber.h"

#include <charconv>
#include <cmath>

namespace brannoval::state
{

std::optional<double> finiteNumber (const juce::String& text)
{
    const auto* first = text.toRawUTF8();
    const auto* last = first + text.getNumBytesAsUTF8();
    double value = 0.0;
    const auto [end, error] = std::from_chars (first, last, value);

    // from_chars also reads "inf" and "nan", hence the last test.
    if (error != std::errc() || end != last || ! std::isfinite (value))
        return {};

    return value;
}

} // namespace brannoval::state
