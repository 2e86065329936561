/*
 * Gives the band's glides their lengths in seconds, from 0.03 for gain to 0.06 for frequency and
 * Q.
 */
#include "engine/EqBand.h"

namespace brannoval
{

void EqBand::setRampLengths (double sampleRate) noexcept
{
    frequency.setLength (0.06, sampleRate);
    gain.setLength (0.03, sampleRate);
    shape.setLength (0.05, sampleRate);
    q.setLength (0.06, sampleRate);
    dynamicAmount.setLength (0.03, sampleRate);
}

void EqBand::clear() noexcept
{
}

} // namespace brannoval
