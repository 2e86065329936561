/*
 * Gathers digits into an unsigned magnitude capped at the int64 maximum and applies the sign last,
 * so the negation cannot overflow.
 */
#include "state/LeadingInteger.h"

#include <limits>

namespace brannoval::state
{

juce::int64 leadingInteger (const juce::String& text)
{
    auto rest = text.trimStart();
    const auto negative = rest.startsWithChar ('-');

    if (negative || rest.startsWithChar ('+'))
        rest = rest.substring (1);

    juce::uint64 magnitude = 0;
    constexpr auto limit = static_cast<juce::uint64> (std::numeric_limits<juce::int64>::max());

    for (auto character = rest.getCharPointer(); *character >= '0' && *character <= '9'; ++character)
    {
        const auto digit = static_cast<juce::uint64> (*character - '0');
        // Tested before multiplying: at the last digit of 9223372036854775808, 922337203685477580
        // exceeds (limit - 8) / 10 = 922337203685477579, so the result is limit.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }

    const auto value = static_cast<juce::int64> (magnitude);
    return negative ? -value : value;
}

} // namespace brannoval::state
