#pragma once

#include "engine/dsp/FastMath.h"
#include "engine/dsp/FirstOrderFilter.h"

namespace brannoval::compressorOutput
{

/** The last colour both compressor characters give: the band below lowBand's corner is saturated
    softly, tanh (drive l) / drive, so that small signals pass unchanged. */
BRANNOVAL_ALWAYS_INLINE Lanes saturateLowBand (Lanes x, StereoFirstOrder& lowBand, double drive) noexcept
{
    const auto l = lowBand.process (x);
    return x + fastMath::tanh (lanes::broadcast (drive) * l) * lanes::broadcast (1.0 / drive) - l;
}

/** Writes sample j of the chunk: the wet signal made up and mixed against the dry one. The wet
    signal is kept as the last output, which the detector and a handover read. */
BRANNOVAL_ALWAYS_INLINE void write (Lanes dry, Lanes wet, double makeup, float mix, float* left, float* right, int j,
                                    int numChannels, float (&lastOutput)[2]) noexcept
{
    const auto out = dry + (wet * lanes::broadcast (makeup) - dry) * lanes::broadcast (static_cast<double> (mix));

    lastOutput[0] = static_cast<float> (wet[0]);
    lastOutput[1] = static_cast<float> (wet[1]);
    left[j] = static_cast<float> (out[0]);

    if (numChannels > 1)
        right[j] = static_cast<float> (out[1]);
}

} // namespace brannoval::compressorOutput
