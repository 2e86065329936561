/*
 * Keeps the rate given to prepare; process leaves the channels as they are and returns 0.
 */
#include "engine/VariMuCompressor.h"

namespace brannoval
{

void VariMuCompressor::prepare (double oversampledRate)
{
    sampleRate = oversampledRate;
}

void VariMuCompressor::clear() noexcept
{
}

float VariMuCompressor::process (float* const*, int, int, double, double, float, float, float, float, float, float) noexcept
{
    return 0.0f;
}

} // namespace brannoval
