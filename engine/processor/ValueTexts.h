#pragma once

#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace brannoval
{

/** The value tables behind the table-position parameters and the engine's fixed curves. */
namespace tables
{
    inline constexpr std::array<float, 9> lowCutFrequenciesHz { 0.0f, 20.0f, 30.0f, 50.0f, 80.0f, 100.0f, 150.0f, 200.0f, 300.0f };
    inline constexpr std::array<float, 7> highCutFrequenciesHz { 0.0f, 20000.0f, 16000.0f, 12000.0f, 10000.0f, 8000.0f, 6000.0f };
    inline constexpr std::array<float, 5> lowBellFrequenciesHz { 30.0f, 50.0f, 60.0f, 70.0f, 100.0f };
    inline constexpr std::array<float, 5> lowMidFrequenciesHz { 200.0f, 300.0f, 400.0f, 500.0f, 600.0f };
    inline constexpr std::array<float, 5> highMidFrequenciesHz { 800.0f, 1000.0f, 1500.0f, 2500.0f, 5000.0f };
    inline constexpr std::array<float, 5> highShelfFrequenciesHz { 6000.0f, 8000.0f, 10000.0f, 12000.0f, 16000.0f };
    inline constexpr std::array<float, 9> compressorAttackTimesMs { 0.1f, 0.2f, 0.3f, 0.5f, 1.0f, 3.0f, 10.0f, 30.0f, 100.0f };
    inline constexpr std::array<float, 7> compressorReleaseTimesMs { 50.0f, 100.0f, 200.0f, 300.0f, 500.0f, 750.0f, 1000.0f };
    inline constexpr std::array<float, 5> thresholdStepsDb { -40.0f, -24.0f, -12.0f, -6.0f, 0.0f };
    inline constexpr std::array<float, 13> typicalReductionDb { 0.0f, 0.0f, 0.1f, 0.55f, 2.05f, 4.0f, 6.2f, 8.5f, 10.8f, 13.2f, 15.55f, 17.95f, 20.4f };
    inline constexpr std::array<double, 4> dynamicAttackSeconds { 0.012, 0.006, 0.002, 0.0015 };
    inline constexpr std::array<double, 4> dynamicReleaseSeconds { 0.16, 0.11, 0.07, 0.06 };
    inline constexpr std::array<float, 4> compressorRatios { 2.0f, 4.0f, 8.0f, 20.0f };

    /** The tape type names; their count sets the range of tapeType. */
    const juce::StringArray& tapeNames();
} // namespace tables

/** Geometric interpolation between the entries of a table of positive values: whole positions give
    the entries, positions between them equal ratios for equal steps. Positions are clamped. */
float tableValueAt (const float* table, int numEntries, float position) noexcept;

template<size_t size>
float tableValueAt (const std::array<float, size>& table, float position) noexcept
{
    return tableValueAt (table.data(), static_cast<int> (size), position);
}

/** The frequency of a cut table whose first entry stands for "off": from position 1 on the filter
    sweeps through the remaining entries; below it the first real frequency holds. */
template<size_t size>
float cutFrequencyAt (const std::array<float, size>& table, float position) noexcept
{
    return tableValueAt (table.data() + 1, static_cast<int> (size) - 1, position - 1.0f);
}

/** The nearest whole number, an exact half going to the even neighbour. */
int wholeNumber (double value) noexcept;

juce::String formatHz (float hz);
juce::String formatMs (float ms);

using PositionText = std::function<juce::String (float)>;

PositionText formatCut (std::vector<float> table);
PositionText formatTableHz (std::vector<float> table);
PositionText formatTableMs (std::vector<float> table);

juce::String formatSigned (float value);
juce::String formatThreshold (float value);
juce::String formatTapeType (float position);
juce::String formatShape (float value);
juce::String formatQ (float value);
juce::String formatRatio (float value);
juce::String formatLimit (float value);
juce::String formatWidth (float value);

/** The framework's text for a plain parameter with the given step: as many decimals as the step has,
    or at most six significant digits for a whole step, cut to the length a host asks for (0: whole). */
std::function<juce::String (float value, int maximumLength)> formatPlain (float step);

/** Knob travel split evenly between printed values, moving linearly inside each step. */
juce::NormalisableRange<float> printedStepsRange (std::vector<float> steps);
juce::NormalisableRange<float> qRange();
juce::NormalisableRange<float> ratioRange();
juce::NormalisableRange<float> widthRange();

template<size_t size>
std::vector<float> toVector (const std::array<float, size>& table)
{
    return { table.begin(), table.end() };
}

} // namespace brannoval
