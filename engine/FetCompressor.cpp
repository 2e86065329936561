/*
 * Keeps the rate given to prepare; process leaves the samples as they are and returns 0.
 */
#include "engine/FetCompressor.h"

namespace brannoval
{

void FetCompressor::prepare (double oversampledRate)
{
    sampleRate = oversampledRate;
}

void FetCompressor::clear() noexcept
{
}

float FetCompressor::process (float* const*, int, int, double, double, float, float, float, float, float, float) noexcept
{
    return 0.0f;
}

} // namespace brannoval
