/*
 * Formats doubles through std::to_chars, which never consults a locale. The fixed and general
 * forms return its text as it comes. The serialised form first chooses a notation by magnitude,
 * asks for 16 significant digits and then cuts the surplus characters out of the finished text. No
 * state is kept between calls.
 */
#include "engine/dsp/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace brannoval::numberText
{

namespace
{
    // Room for the longest fixed text of a double with the most decimals `serialised` asks for.
    using Buffer = std::array<char, 400>;

    std::string toChars (double value, std::chars_format format, int precision)
    {
        // to_chars writes no terminating null, so the string is built from the range ending at
        // result.ptr.
        Buffer buffer {};
        const auto result = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value, format, precision);
        return { buffer.data(), result.ptr };
    }

    /** Drops trailing zeros after the point (keeping one digit) and the zeros and plus sign of an
        exponent, as the framework shortens its stored numbers. */
    std::string shortened (const std::string& text)
    {
        const auto end = text.size();
        auto trimStart = end;
        auto trimEnd = end;
        auto exponentTrimStart = end;
        auto exponentTrimEnd = end;
        char current = '\0';

        // One backward pass marks two ranges to cut: [trimStart, trimEnd) for mantissa zeros and
        // [exponentTrimStart, exponentTrimEnd) for the exponent's plus sign and zeros.
        // "1.500000000000000e+06" becomes "1.5e6".
        for (auto c = end - 1; c > 0; --c)
        {
            current = text[c];

            if (current == '0' && c + 1 == trimStart)
            {
                --trimStart;
            }
            else if (current == '.')
            {
                // Every decimal was zero, so the first is given back: "2.000" ends as "2.0", not
                // "2.".
                if (trimStart == c + 1 && trimStart != end && text[trimStart] == '0')
                    ++trimStart;

                break;
            }
            else if (current == 'e' || current == 'E')
            {
                auto next = c + 1;

                if (next != end)
                {
                    // A minus sign stays outside the cut range, so "e-05" becomes "e-5".
                    if (text[next] == '-')
                        ++next;

                    exponentTrimStart = next;

                    if (next != end && text[next] == '+')
                        ++next;

                    exponentTrimEnd = next;
                }

                while (next != end && text[next++] == '0')
                    exponentTrimEnd = next;

                // An exponent of nothing but zeros goes together with its letter: "e+00" vanishes.
                if (exponentTrimEnd == end)
                    exponentTrimStart = c;

                // Zeros matched so far belonged to the exponent, as in "e+10"; the search starts
                // again at the mantissa's last digit.
                trimStart = c;
                trimEnd = trimStart;
            }
        }

        // Without a point, trailing zeros are whole-number digits and must stay.
        if (! ((trimStart != trimEnd && current == '.') || exponentTrimStart != exponentTrimEnd))
            return text;

        if (trimStart == trimEnd)
            return text.substr (0, exponentTrimStart) + text.substr (exponentTrimEnd);

        if (exponentTrimStart == exponentTrimEnd)
            return text.substr (0, trimStart) + text.substr (trimEnd);

        if (trimEnd == exponentTrimStart)
            return text.substr (0, trimStart) + text.substr (exponentTrimEnd);

        return text.substr (0, trimStart) + text.substr (trimEnd, exponentTrimStart - trimEnd) + text.substr (exponentTrimEnd);
    }

    // Gives 16 significant digits for magnitudes between 1e-5 and 1e6: 0.05 has one zero after the
    // point, so 17 decimals, while 123.4 has three whole digits, so 13.
    int serialisedDecimals (double magnitude)
    {
        if (magnitude < 1.0)
        {
            if (magnitude >= 1.0e-1)
                return 16;
            if (magnitude >= 1.0e-2)
                return 17;
            if (magnitude >= 1.0e-3)
                return 18;
            if (magnitude >= 1.0e-4)
                return 19;
            return 20;
        }

        if (magnitude < 1.0e1)
            return 15;
        if (magnitude < 1.0e2)
            return 14;
        if (magnitude < 1.0e3)
            return 13;
        if (magnitude < 1.0e4)
            return 12;
        if (magnitude < 1.0e5)
            return 11;
        return 10;
    }
} // namespace

juce::String fixed (double value, int decimals)
{
    return toChars (value, std::chars_format::fixed, decimals);
}

juce::String general (double value)
{
    return toChars (value, std::chars_format::general, 6);
}

juce::String serialised (double value)
{
    const auto magnitude = std::abs (value);

    // Zero lands here too: "0.000000000000000e+00" shortens to "0.0". Taking large magnitudes out
    // first also keeps the int cast below in range.
    if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return shortened (toChars (value, std::chars_format::scientific, 15));

    if (static_cast<double> (static_cast<int> (value)) == value)
        return fixed (value, 1);

    return shortened (toChars (value, std::chars_format::fixed, serialisedDecimals (magnitude)));
}

} // namespace brannoval::numberText
