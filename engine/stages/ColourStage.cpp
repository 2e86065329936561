/*
 * Derives the offset and slope correction that make process pass through zero at unity gain;
 * prepare must therefore run before process does.
 */
#include "engine/stages/ColourStage.h"

#include <cmath>

namespace brannoval
{

namespace
{
    constexpr double lowEndHz = 100.0;
}

void ColourStage::prepare (double sampleRate) noexcept
{
    curveAtZero = std::tanh (driveScale * curveOffset);
    inverseSlopeAtZero = 1.0 / (driveScale * (1.0 - curveAtZero * curveAtZero));

    lowPass.setLowPass (lowEndHz, sampleRate);
}

void ColourStage::clear() noexcept
{
    lowPass.clear();
}

} // namespace brannoval
