/*
 * Keeps the sample rate passed to prepare() and leaves both channel buffers as they are.
 */
#include "engine/StereoWidth.h"

namespace brannoval
{

void StereoWidth::prepare (double rate)
{
    sampleRate = rate;
}

void StereoWidth::clear() noexcept
{
}

void StereoWidth::process (float*, float*, int, float, float) noexcept
{
}

} // namespace brannoval
