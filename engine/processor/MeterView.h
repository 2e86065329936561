#pragma once

#include "engine/processor/ParameterIds.h"

#include <array>
#include <atomic>

/** The meter values that the audio thread publishes, as the widgets that show them see them: read
    only, and without the processor that owns them, so a meter can be fed by hand. */
struct MeterView
{
    using BandValues = std::array<std::atomic<float>, brannoval::numEqBands>;

    const std::atomic<float>& compressorGainReduction;
    const std::atomic<float>& limiterGainReduction;
    const std::atomic<float>& inputRms;
    const std::atomic<float>& outputRms;
    const std::atomic<float>& inputPeak;
    const std::atomic<float>& outputPeak;
    const BandValues& dynamicBandGain;
    const BandValues& dynamicBandLevel;
    /** What the output meter shows: 1 = the input, 0 = the output. */
    const std::atomic<int>& outputMeterSource;
};
