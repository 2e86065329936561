/*
 * Turns parameter values into the text a knob shows, and knob travel into values and back. The
 * table formatters copy their table into the function they return and look positions up through
 * tableValueAt, so their text follows the same geometric curve as the table lookup in the header.
 * The range functions each pair a mapping from 0..1 with its inverse and a snap, and the two
 * mappings must be changed together or a stored value comes back at another knob position. Whole
 * numbers in the texts round through wholeNumber, while the snaps that round use
 * roundHalfAwayFromZero.
 */
#include "engine/processor/ValueTexts.h"

#include "engine/dsp/NumberText.h"

#include <cmath>

namespace brannoval
{

namespace
{
    // The ln of the ranges' end ratios, as the floats nearest them, so that the top of the travel
    // lands exactly on the range end.
    constexpr float lnQSpan = 2.014903f;      // ln 7.5
    constexpr float lnRatioSpan = 2.5902672f; // ln (20 / 1.5)

    juce::String fixed (float value, int decimals)
    {
        return numberText::fixed (static_cast<double> (value), decimals);
    }

    juce::String wholeText (double value)
    {
        return juce::String (wholeNumber (value));
    }

    // Differs from wholeNumber on exact halves: 2.5 becomes 3 here and 2 there, and -2.5 becomes
    // -3 here and -2 there.
    float roundHalfAwayFromZero (float value) noexcept
    {
        return std::round (value);
    }
} // namespace

namespace tables
{
    const juce::StringArray& tapeNames()
    {
        // Built on the first call and kept for the rest of the run, so the returned reference
        // stays valid.
        static const juce::StringArray names { "Cassette", "7.5 IPS", "15 IPS", "30 IPS" };
        return names;
    }
} // namespace tables

// Needs at least two entries, all above zero, because neighbours are divided. With entries 30 and
// 50, position 0.5 gives 30 * sqrt (50 / 30), about 38.7.
float tableValueAt (const float* table, int numEntries, float position) noexcept
{
    const auto clamped = juce::jlimit (0.0f, static_cast<float> (numEntries - 1), position);
    // The top position falls in the last segment with a fraction of 1, so table[index + 1] never
    // reads past the end: with 5 entries, position 4 gives index 3.
    const auto index = std::min (static_cast<int> (clamped), numEntries - 2);
    const auto fraction = clamped - static_cast<float> (index);
    return table[index] * std::pow (table[index + 1] / table[index], fraction);
}

int wholeNumber (double value) noexcept
{
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour: 0.5 gives 0 and 1.5 gives 2.
    return static_cast<int> (std::nearbyint (value));
}

juce::String formatHz (float hz)
{
    // Three significant digits on either side of 10 kHz: 1500 prints as "1.50 kHz" and 12000 as
    // "12.0 kHz".
    if (hz >= 1000.0f)
        return fixed (hz / 1000.0f, hz < 10000.0f ? 2 : 1) + " kHz";

    return wholeText (hz) + " Hz";
}

juce::String formatMs (float ms)
{
    if (ms >= 1000.0f)
        return fixed (ms / 1000.0f, 2) + " s";

    if (ms >= 10.0f)
        return wholeText (ms) + " ms";

    // 0.3 prints as "0.30 ms" and 3 as "3.0 ms".
    return fixed (ms, ms < 1.0f ? 2 : 1) + " ms";
}

// Entry 0 is the "off" placeholder, so the table needs at least two more entries behind it.
PositionText formatCut (std::vector<float> table)
{
    return [table = std::move (table)] (float position)
    {
        if (position < 0.005f)
            return juce::String ("Off");

        // Up to position 1 the frequency stays at the first real entry and only the blend grows:
        // 0.25 on the low cut table gives "20 Hz 25%".
        if (position < 1.0f)
            return formatHz (table[1]) + " " + wholeText (position * 100.0f) + "%";

        // Skipping entry 0 shifts positions down by one and keeps its zero out of the division in
        // tableValueAt. Position 2 of the low cut table gives 30 Hz.
        return formatHz (tableValueAt (table.data() + 1, static_cast<int> (table.size()) - 1, position - 1.0f));
    };
}

PositionText formatTableHz (std::vector<float> table)
{
    return [table = std::move (table)] (float position)
    {
        return formatHz (tableValueAt (table.data(), static_cast<int> (table.size()), position));
    };
}

PositionText formatTableMs (std::vector<float> table)
{
    return [table = std::move (table)] (float position)
    {
        return formatMs (tableValueAt (table.data(), static_cast<int> (table.size()), position));
    };
}

juce::String formatSigned (float value)
{
    // The sign is chosen after rounding, so 0.4 prints as "0" and not "+0".
    const auto rounded = wholeNumber (value);
    return rounded > 0 ? "+" + juce::String (rounded) : juce::String (rounded);
}

juce::String formatThreshold (float value)
{
    return fixed (value, 1);
}

juce::String formatTapeType (float position)
{
    const auto& names = tables::tapeNames();
    // An index outside the list gives an empty string.
    const auto nameAt = [&names] (int index)
    { return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String(); };

    const auto nearest = wholeNumber (position);

    // Within 0.02 of a whole position one name stands alone; otherwise both neighbours are shown
    // with the share of the upper one, so 1.25 gives "7.5 IPS / 15 IPS 25%".
    if (std::abs (position - static_cast<float> (nearest)) < 0.02f)
        return nameAt (nearest);

    const auto lower = static_cast<int> (position);
    return nameAt (lower) + " / " + nameAt (lower + 1) + " " + wholeText ((position - static_cast<float> (lower)) * 100.0f) + "%";
}

juce::String formatShape (float value)
{
    // The limits 0.4 and 0.5 are those at which EqBand changes filter type, so they must move
    // together. Here Q runs linearly from 0.707 to 1.4; 0.2 gives about 1.05.
    if (value < 0.4f)
    {
        const auto q = 0.7071068 + (1.4 - 0.7071068) * static_cast<double> (value) / 0.4;
        return "SHELF " + numberText::fixed (q, 1);
    }

    if (value < 0.5f)
        return "SHELF / BELL";

    // Geometric from 0.7 at 0.5 to 4 at 1; 0.75 gives about 1.67.
    const auto q = 0.7 * std::pow (4.0 / 0.7, (static_cast<double> (value) - 0.5) * 2.0);
    return "BELL Q " + numberText::fixed (q, 1);
}

juce::String formatQ (float value)
{
    return "Q " + fixed (value, value < 1.0f ? 2 : 1);
}

juce::String formatRatio (float value)
{
    // From 9.95 on, one decimal would round up to "10.0", so the whole number takes over there.
    return (value < 9.95f ? fixed (value, 1) : wholeText (value)) + ":1";
}

juce::String formatLimit (float value)
{
    // Values that would round to zero at one decimal count as no limit.
    if (value > -0.05f)
        return "Off";

    return fixed (value, 1) + " dB";
}

juce::String formatWidth (float value)
{
    return wholeText (value) + " %";
}

std::function<juce::String (float, int)> formatPlain (float step)
{
    // Counted as the framework counts them: the step's digits up to the seventh decimal.
    auto decimals = 7;

    if (juce::approximatelyEqual (std::abs (step - std::floor (step)), 0.0f))
    {
        decimals = 0;
    }
    else
    {
        auto digits = std::abs (juce::roundToInt (step * std::pow (10.0, decimals)));

        // Each trailing zero drops a decimal: a step of 0.05 becomes 500000, loses five zeros and
        // leaves two decimals.
        for (; digits % 10 == 0 && decimals > 0; digits /= 10)
            --decimals;
    }

    return [decimals] (float value, int maximumLength)
    {
        const auto text = decimals > 0 ? numberText::fixed (value, decimals) : numberText::general (value);
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    };
}

// The steps must rise strictly, since to0to1 divides by the width of a segment. The mappings hold
// their own copies of the steps and ignore the range ends passed to them.
juce::NormalisableRange<float> printedStepsRange (std::vector<float> steps)
{
    jassert (steps.size() >= 2);
    const auto count = static_cast<int> (steps.size());
    const auto first = steps.front();
    const auto last = steps.back();

    auto from0to1 = [steps, count] (float, float, float normalised)
    {
        // With -40, -24, -12, -6 and 0, travel 0.375 gives x = 1.5, halfway through the second
        // segment: -18.
        const auto x = juce::jlimit (0.0f, 1.0f, normalised) * static_cast<float> (count - 1);
        const auto index = std::min (static_cast<int> (x), count - 2);
        const auto i = static_cast<size_t> (index);
        return steps[i] + (steps[i + 1] - steps[i]) * (x - static_cast<float> (index));
    };

    auto to0to1 = [steps, count] (float, float, float value)
    {
        const auto clamped = juce::jlimit (steps.front(), steps.back(), value);
        auto index = count - 2;

        // Finds the first segment whose upper end reaches the value; if none does, the last one
        // set above applies. In the same example -18 lies in segment 1 and gives (1 + 0.5) / 4 =
        // 0.375.
        for (int segment = 0; segment <= count - 3; ++segment)
        {
            if (clamped <= steps[static_cast<size_t> (segment + 1)])
            {
                index = segment;
                break;
            }
        }

        const auto i = static_cast<size_t> (index);
        return (static_cast<float> (index) + (clamped - steps[i]) / (steps[i + 1] - steps[i])) / static_cast<float> (count - 1);
    };

    auto snap = [first, last] (float, float, float value)
    {
        // Rounds to tenths, then clamps so that rounding cannot leave the range.
        return juce::jlimit (first, last, roundHalfAwayFromZero (value * 10.0f) / 10.0f);
    };

    return { first, last, std::move (from0to1), std::move (to0to1), std::move (snap) };
}

juce::NormalisableRange<float> qRange()
{
    // Geometric travel: the middle gives 0.4 * sqrt (7.5), about 1.10. Values snap to hundredths.
    return { 0.4f, 3.0f,
             [] (float, float, float normalised)
             { return 0.4f * std::pow (7.5f, normalised); },
             [] (float, float, float value)
             { return std::log (juce::jlimit (0.4f, 3.0f, value) / 0.4f) / lnQSpan; },
             [] (float, float, float value)
             { return juce::jlimit (0.4f, 3.0f, roundHalfAwayFromZero (value * 100.0f) / 100.0f); } };
}

juce::NormalisableRange<float> ratioRange()
{
    // Geometric like qRange, with the middle at about 5.48, but the snap only clamps, so values
    // stay continuous.
    return { 1.5f, 20.0f,
             [] (float, float, float normalised)
             { return 1.5f * std::exp (lnRatioSpan * normalised); },
             [] (float, float, float value)
             { return std::log (juce::jlimit (1.5f, 20.0f, value) / 1.5f) / lnRatioSpan; },
             [] (float, float, float value)
             { return juce::jlimit (1.5f, 20.0f, value); } };
}

juce::NormalisableRange<float> widthRange()
{
    // The first half of the travel covers 0 to 100 and the second 100 to 150, so 100 sits in the
    // middle and 0.75 gives 125. Both mappings meet at 100 and 0.5.
    return { 0.0f, 150.0f,
             [] (float, float, float normalised)
             { return normalised <= 0.5f ? 200.0f * normalised : 100.0f + (normalised - 0.5f) * 100.0f; },
             [] (float, float, float value)
             { return value <= 100.0f ? value / 200.0f : 0.5f + (value - 100.0f) / 100.0f; },
             [] (float, float, float value)
             { return roundHalfAwayFromZero (juce::jlimit (0.0f, 150.0f, value)); } };
}

} // namespace brannoval
