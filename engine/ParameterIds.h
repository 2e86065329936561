#pragma once

#include <array>
#include <cstddef>

namespace brannoval
{

/** The parameters as the engine addresses them: one raw value cell per parameter, looked up once. */
enum class Param : size_t
{
    transientOn,
    filtersOn,
    eqOn,
    compressorOn,
    tapeOn,
    tapeMix,
    width,
    compressorMode,
    masterBypass,
    punch,
    sustain,
    lowCut,
    highCut,
    lowFreq,
    lowGain,
    lowMidFreq,
    lowMidGain,
    highMidFreq,
    highMidGain,
    highShelfFreq,
    highShelfGain,
    compressorThreshold,
    compressorAttack,
    compressorRelease,
    compressorMakeup,
    tapeType,
    tapeSaturation,
    wowFlutter,
    outputGain,
    inputGain,
    lowShape,
    lowMidQ,
    highMidQ,
    highShape,
    transientPosition,
    lowDynamic,
    lowMidDynamic,
    highMidDynamic,
    highDynamic,
    lowDynamicThreshold,
    lowMidDynamicThreshold,
    highMidDynamicThreshold,
    highDynamicThreshold,
    compressorRatio,
    compressorMix,
    limit,
    tapeBias,
    count
};

inline constexpr size_t numParameters = static_cast<size_t> (Param::count);

/** Parameter IDs in the order of `Param`. These strings are what hosts, presets and saved states
    address; they never change. */
inline constexpr std::array<const char*, numParameters> parameterIds {
    "transientOn", "filtersOn", "eqOn", "compressorOn", "tapeOn", "tapeMix", "width", "compressorMode", "masterBypass",
    "punch", "sustain", "lowCut", "highCut", "lowFreq", "lowGain", "lowMidFreq", "lowMidGain", "highMidFreq", "highMidGain",
    "highShelfFreq", "highShelfGain", "compressorThreshold", "compressorAttack", "compressorRelease", "compressorMakeup",
    "tapeType", "tapeSaturation", "wowFlutter", "outputGain", "inputGain", "lowShape", "lowMidQ", "highMidQ", "highShape",
    "transientPosition", "lowDynamic", "lowMidDynamic", "highMidDynamic", "highDynamic", "lowDynamicThreshold",
    "lowMidDynamicThreshold", "highMidDynamicThreshold", "highDynamicThreshold", "compressorRatio", "compressorMix",
    "limit", "tapeBias"
};

constexpr const char* idOf (Param parameter) noexcept
{
    return parameterIds[static_cast<size_t> (parameter)];
}

/** The EQ bands in the order low, low-mid, high-mid, high. */
inline constexpr size_t numEqBands = 4;

} // namespace brannoval
