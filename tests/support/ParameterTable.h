/*
 * Gives tests a fixed list of expected parameter facts to hold against what a processor reports.
 * Each row is a plain aggregate of string literals and floats, and the array takes its length from
 * the rows, so adding a parameter means adding a row at its place in the host order. The table is
 * an inline constant, so all sources that include it share one copy.
 */
#pragma once

namespace brannoval::test
{

// Rows are filled by position, so the field order is part of the table's format. Swapping two
// fields of the same type would still compile and quietly change the meaning of every row.
struct ParameterRow
{
    // The key that ProcessorHarness::set and get take, as in "lowCut"; it differs from the shown
    // name, "Low Cut".
    const char* id;
    const char* name;
    // Empty for switches and for many stepped values, whose text carries its own unit, such as
    // "300 ms". Width has both the label "%" and the text "100 %", so the text can't be derived by
    // joining value and label.
    const char* label;
    // Can't be worked out from the number alone: "lowFreq" has the default 2 in a range of 0 to 4
    // and shows "60 Hz", while "limit" shows "Off" at 0, the top of its range.
    const char* defaultText;
    // Not normalised to 0..1: "punch" runs from -100 to 100 with its default of 0 in the middle.
    float defaultValue, minimum, maximum;
};

/** Every parameter as hosts see it, written out by hand: host order, ID, name, label, the text it
    shows at its default, and the default and range in the parameter's own units. */
inline const ParameterRow hostOrder[] {
    { "transientOn", "Transient", "", "On", 1.0f, 0.0f, 1.0f },
    { "filtersOn", "Filters", "", "On", 1.0f, 0.0f, 1.0f },
    { "eqOn", "EQ", "", "On", 1.0f, 0.0f, 1.0f },
    { "compressorOn", "Compressor", "", "On", 1.0f, 0.0f, 1.0f },
    { "tapeOn", "Tape", "", "On", 1.0f, 0.0f, 1.0f },
    { "masterBypass", "Bypass", "", "Off", 0.0f, 0.0f, 1.0f },
    { "compressorMode", "Compressor FET", "", "Off", 0.0f, 0.0f, 1.0f },
    { "punch", "Punch", "", "0", 0.0f, -100.0f, 100.0f },
    { "sustain", "Sustain", "", "0", 0.0f, -100.0f, 100.0f },
    { "lowCut", "Low Cut", "", "Off", 0.0f, 0.0f, 8.0f },
    { "highCut", "High Cut", "", "Off", 0.0f, 0.0f, 6.0f },
    { "lowFreq", "Low Bell Frequency", "", "60 Hz", 2.0f, 0.0f, 4.0f },
    { "lowGain", "Low Bell", "dB", "0.0", 0.0f, -12.0f, 12.0f },
    { "lowMidFreq", "Low Mid Frequency", "", "200 Hz", 0.0f, 0.0f, 4.0f },
    { "lowMidGain", "Low Mid", "dB", "0.0", 0.0f, -12.0f, 12.0f },
    { "highMidFreq", "High Mid Frequency", "", "1.00 kHz", 1.0f, 0.0f, 4.0f },
    { "highMidGain", "High Mid", "dB", "0.0", 0.0f, -12.0f, 12.0f },
    { "highShelfFreq", "High Shelf Frequency", "", "10.0 kHz", 2.0f, 0.0f, 4.0f },
    { "highShelfGain", "High Shelf", "dB", "0.0", 0.0f, -12.0f, 12.0f },
    { "compressorThreshold", "Threshold", "dB", "0.0", 0.0f, -40.0f, 0.0f },
    { "compressorAttack", "Attack", "", "0.20 ms", 1.0f, 0.0f, 8.0f },
    { "compressorRelease", "Release", "", "300 ms", 3.0f, 0.0f, 6.0f },
    { "compressorMakeup", "Makeup", "dB", "0.0", 0.0f, 0.0f, 12.0f },
    { "tapeType", "Tape Type", "", "15 IPS", 2.0f, 0.0f, 3.0f },
    { "tapeSaturation", "Saturation", "%", "20", 20.0f, 0.0f, 100.0f },
    { "wowFlutter", "Wow / Flutter", "%", "25", 25.0f, 0.0f, 100.0f },
    { "tapeMix", "Tape Mix", "%", "100", 100.0f, 0.0f, 100.0f },
    { "outputGain", "Output", "dB", "0.0", 0.0f, -12.0f, 12.0f },
    { "inputGain", "Input", "dB", "0.0", 0.0f, -12.0f, 12.0f },
    { "lowShape", "Low Shape", "", "BELL Q 0.7", 0.5f, 0.0f, 1.0f },
    { "highShape", "High Shape", "", "SHELF 0.7", 0.0f, 0.0f, 1.0f },
    { "lowMidQ", "Low Mid Q", "Q", "Q 0.80", 0.8f, 0.4f, 3.0f },
    { "highMidQ", "High Mid Q", "Q", "Q 0.80", 0.8f, 0.4f, 3.0f },
    { "transientPosition", "Transient Position", "", "Post", 1.0f, 0.0f, 1.0f },
    { "lowDynamic", "Low Dynamic", "", "Off", 0.0f, 0.0f, 1.0f },
    { "lowDynamicThreshold", "Low Dynamic Threshold", "dB", "0.0", 0.0f, -40.0f, 0.0f },
    { "lowMidDynamic", "Low Mid Dynamic", "", "Off", 0.0f, 0.0f, 1.0f },
    { "lowMidDynamicThreshold", "Low Mid Dynamic Threshold", "dB", "0.0", 0.0f, -40.0f, 0.0f },
    { "highMidDynamic", "High Mid Dynamic", "", "Off", 0.0f, 0.0f, 1.0f },
    { "highMidDynamicThreshold", "High Mid Dynamic Threshold", "dB", "0.0", 0.0f, -40.0f, 0.0f },
    { "highDynamic", "High Dynamic", "", "Off", 0.0f, 0.0f, 1.0f },
    { "highDynamicThreshold", "High Dynamic Threshold", "dB", "0.0", 0.0f, -40.0f, 0.0f },
    { "compressorRatio", "Ratio", "", "4.0:1", 4.0f, 1.5f, 20.0f },
    { "compressorMix", "Compressor Mix", "%", "100", 100.0f, 0.0f, 100.0f },
    { "limit", "Limit", "dB", "Off", 0.0f, -12.0f, 0.0f },
    { "tapeBias", "Tape Bias", "%", "0", 0.0f, -100.0f, 100.0f },
    { "width", "Width", "%", "100 %", 100.0f, 0.0f, 150.0f },
};

} // namespace brannoval::test
