/*
 * Compares the engine's number formatting with JUCE's own, character for character, then repeats
 * the formatting under a locale with decimal commas to show that the text doesn't change. Both
 * tests draw on one table of numbers, so every value checked against JUCE is also checked for
 * locale independence.
 */
#include "engine/dsp/NumberText.h"
#include "tests/support/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace brannoval;

// Values across every branch of the framework's conversions: whole, tiny, huge, negative, float-rounded.
const double numbers[] { 0.0, 1.0, -1.0, 0.5, -0.05, 0.1, 0.8f, 0.123456789, 3.04, 9.95, 12.5, -24.0, 99.99,
                         123.456, 999.5, 1234.5678, 12345.678, 99999.9, 654321.125, 1.0e6, 2.5e7, -3.75e12,
                         1.0e-5, 2.0e-6, -4.5e-9, 0.00012345, 1.0 / 3.0, -2.0 / 3.0, 20000.0f, 0.7071068 };

TEST (NumberText, WritesExactlyWhatTheFrameworkWritesInTheClassicLocale)
{
    for (const auto number : numbers)
    {
        SCOPED_TRACE (number);
        EXPECT_EQ (numberText::serialised (number), juce::var (number).toString());
        EXPECT_EQ (numberText::general (number), juce::String (number));

        for (const auto decimals : { 1, 2, 3, 7 })
            EXPECT_EQ (numberText::fixed (number, decimals), juce::String (number, decimals)) << decimals << " decimals";
    }
}

TEST (NumberText, IsTheSameUnderACommaDecimalLocale)
{
    const auto [classic, commaDecimals] = testSupport::inClassicThenCommaDecimalLocale ([]
                                                                                        {
        juce::StringArray texts;

        // Texts are added in a fixed order, so the two runs can be compared entry by entry.
        for (const auto number : numbers)
            texts.addArray ({ numberText::serialised (number), numberText::general (number), numberText::fixed (number, 1),
                              numberText::fixed (number, 3) });

        return texts; });

    EXPECT_EQ (commaDecimals, classic);
    // Equal lists alone would also pass if both used commas. 1234.5678 at three decimals must
    // appear as 1234.568, with a point.
    EXPECT_TRUE (classic.contains ("1234.568"));
}
} // namespace
