#pragma once

/** Every parameter once, in the order hosts see them: its ID, its name, and the shape it is made
    with (range, default, unit label and text). The ID list (ParameterIds.h) and the layout
    (ParameterLayout.cpp) are both made from this table; each expands a row with its own
    PARAMETER (id, name, shape), and the shape is only read where the layout is made.

    The IDs are what hosts, saved states and preset files address: never rename or reorder them. */
#define BRANNOVAL_FOR_EACH_PARAMETER(PARAMETER)                                                                                   \
    PARAMETER (transientOn, "Transient", onOff (true))                                                                            \
    PARAMETER (filtersOn, "Filters", onOff (true))                                                                                \
    PARAMETER (eqOn, "EQ", onOff (true))                                                                                          \
    PARAMETER (compressorOn, "Compressor", onOff (true))                                                                          \
    PARAMETER (tapeOn, "Tape", onOff (true))                                                                                      \
    PARAMETER (masterBypass, "Bypass", onOff (false))                                                                             \
    PARAMETER (compressorMode, "Compressor FET", onOff (false))                                                                   \
    PARAMETER (punch, "Punch", continuous ({ -100.0f, 100.0f, 1.0f, 1.0f }, 0.0f, "", formatSigned))                              \
    PARAMETER (sustain, "Sustain", continuous ({ -100.0f, 100.0f, 1.0f, 1.0f }, 0.0f, "", formatSigned))                          \
    PARAMETER (lowCut, "Low Cut", tablePosition (tables::lowCutFrequenciesHz, 0.0f, formatCut))                                   \
    PARAMETER (highCut, "High Cut", tablePosition (tables::highCutFrequenciesHz, 0.0f, formatCut))                                \
    PARAMETER (lowFreq, "Low Bell Frequency", tablePosition (tables::lowBellFrequenciesHz, 2.0f, formatTableHz))                  \
    PARAMETER (lowGain, "Low Bell", plain ("dB", -12.0f, 12.0f, 0.0f, 0.1f))                                                      \
    PARAMETER (lowMidFreq, "Low Mid Frequency", tablePosition (tables::lowMidFrequenciesHz, 0.0f, formatTableHz))                 \
    PARAMETER (lowMidGain, "Low Mid", plain ("dB", -12.0f, 12.0f, 0.0f, 0.1f))                                                    \
    PARAMETER (highMidFreq, "High Mid Frequency", tablePosition (tables::highMidFrequenciesHz, 1.0f, formatTableHz))              \
    PARAMETER (highMidGain, "High Mid", plain ("dB", -12.0f, 12.0f, 0.0f, 0.1f))                                                  \
    PARAMETER (highShelfFreq, "High Shelf Frequency", tablePosition (tables::highShelfFrequenciesHz, 2.0f, formatTableHz))        \
    PARAMETER (highShelfGain, "High Shelf", plain ("dB", -12.0f, 12.0f, 0.0f, 0.1f))                                              \
    PARAMETER (compressorThreshold, "Threshold", continuous (thresholdRange(), 0.0f, "dB", formatThreshold))                      \
    PARAMETER (compressorAttack, "Attack", tablePosition (tables::compressorAttackTimesMs, 1.0f, formatTableMs))                  \
    PARAMETER (compressorRelease, "Release", tablePosition (tables::compressorReleaseTimesMs, 3.0f, formatTableMs))               \
    PARAMETER (compressorMakeup, "Makeup", plain ("dB", 0.0f, 12.0f, 0.0f, 0.1f))                                                 \
    PARAMETER (tapeType, "Tape Type", namedPositions (tables::tapeNames().size(), 2.0f, formatTapeType))                          \
    PARAMETER (tapeSaturation, "Saturation", plain ("%", 0.0f, 100.0f, 20.0f, 1.0f))                                              \
    PARAMETER (wowFlutter, "Wow / Flutter", plain ("%", 0.0f, 100.0f, 25.0f, 1.0f))                                               \
    PARAMETER (tapeMix, "Tape Mix", plain ("%", 0.0f, 100.0f, 100.0f, 1.0f))                                                      \
    PARAMETER (outputGain, "Output", plain ("dB", -12.0f, 12.0f, 0.0f, 0.1f))                                                     \
    PARAMETER (inputGain, "Input", plain ("dB", -12.0f, 12.0f, 0.0f, 0.1f))                                                       \
    PARAMETER (lowShape, "Low Shape", continuous ({ 0.0f, 1.0f }, 0.5f, "", formatShape))                                         \
    PARAMETER (highShape, "High Shape", continuous ({ 0.0f, 1.0f }, 0.0f, "", formatShape))                                       \
    PARAMETER (lowMidQ, "Low Mid Q", continuous (qRange(), 0.8f, "Q", formatQ))                                                   \
    PARAMETER (highMidQ, "High Mid Q", continuous (qRange(), 0.8f, "Q", formatQ))                                                 \
    PARAMETER (transientPosition, "Transient Position", choice ({ "Pre", "Post" }, 1))                                            \
    PARAMETER (lowDynamic, "Low Dynamic", onOff (false))                                                                          \
    PARAMETER (lowDynamicThreshold, "Low Dynamic Threshold", continuous (thresholdRange(), 0.0f, "dB", formatThreshold))          \
    PARAMETER (lowMidDynamic, "Low Mid Dynamic", onOff (false))                                                                   \
    PARAMETER (lowMidDynamicThreshold, "Low Mid Dynamic Threshold", continuous (thresholdRange(), 0.0f, "dB", formatThreshold))   \
    PARAMETER (highMidDynamic, "High Mid Dynamic", onOff (false))                                                                 \
    PARAMETER (highMidDynamicThreshold, "High Mid Dynamic Threshold", continuous (thresholdRange(), 0.0f, "dB", formatThreshold)) \
    PARAMETER (highDynamic, "High Dynamic", onOff (false))                                                                        \
    PARAMETER (highDynamicThreshold, "High Dynamic Threshold", continuous (thresholdRange(), 0.0f, "dB", formatThreshold))        \
    PARAMETER (compressorRatio, "Ratio", continuous (ratioRange(), 4.0f, "", formatRatio))                                        \
    PARAMETER (compressorMix, "Compressor Mix", plain ("%", 0.0f, 100.0f, 100.0f, 1.0f))                                          \
    PARAMETER (limit, "Limit", continuous ({ -12.0f, 0.0f, 0.1f, 1.0f }, 0.0f, "dB", formatLimit))                                \
    PARAMETER (tapeBias, "Tape Bias", plain ("%", -100.0f, 100.0f, 0.0f, 1.0f))                                                   \
    PARAMETER (width, "Width", continuous (widthRange(), 100.0f, "%", formatWidth))
