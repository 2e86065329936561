#pragma once

#include <array>
#include <cstddef>

namespace brannoval
{

/** The parameters in the order hosts see them; the engine addresses each by its raw value cell, looked
    up once. */
enum class Param : size_t
{
    transientOn,
    filtersOn,
    eqOn,
    compressorOn,
    tapeOn,
    masterBypass,
    compressorMode,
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
    tapeMix,
    outputGain,
    inputGain,
    lowShape,
    highShape,
    lowMidQ,
    highMidQ,
    transientPosition,
    lowDynamic,
    lowDynamicThreshold,
    lowMidDynamic,
    lowMidDynamicThreshold,
    highMidDynamic,
    highMidDynamicThreshold,
    highDynamic,
    highDynamicThreshold,
    compressorRatio,
    compressorMix,
    limit,
    tapeBias,
    width,
    count
};

inline constexpr size_t numParameters = static_cast<size_t> (Param::count);

/** Parameter IDs in the order of `Param`. These strings are what hosts, presets and saved states
    address; they never change. */
inline constexpr std::array<const char*, numParameters> parameterIds {
    "transientOn", "filtersOn", "eqOn", "compressorOn", "tapeOn", "masterBypass", "compressorMode", "punch", "sustain",
    "lowCut", "highCut", "lowFreq", "lowGain", "lowMidFreq", "lowMidGain", "highMidFreq", "highMidGain",
    "highShelfFreq", "highShelfGain", "compressorThreshold", "compressorAttack", "compressorRelease",
    "compressorMakeup", "tapeType", "tapeSaturation", "wowFlutter", "tapeMix", "outputGain", "inputGain", "lowShape",
    "highShape", "lowMidQ", "highMidQ", "transientPosition", "lowDynamic", "lowDynamicThreshold", "lowMidDynamic",
    "lowMidDynamicThreshold", "highMidDynamic", "highMidDynamicThreshold", "highDynamic", "highDynamicThreshold",
    "compressorRatio", "compressorMix", "limit", "tapeBias", "width"
};

constexpr const char* idOf (Param parameter) noexcept
{
    return parameterIds[static_cast<size_t> (parameter)];
}

/** The EQ bands in the order low, low-mid, high-mid, high. */
inline constexpr size_t numEqBands = 4;

} // namespace brannoval
