#include "engine/stages/ColourStage.h"

#include <cmath>

namespace brannoval
{

namespace
{
    constexpr double twiceSecondsPerRadianAt100Hz = 2.0 * 0.0015915494309189533;
}

void ColourStage::prepare (double sampleRate) noexcept
{
    curveAtZero = std::tanh (driveScale * curveOffset);
    inverseSlopeAtZero = 1.0 / (driveScale * (1.0 - curveAtZero * curveAtZero));

    // First-order bilinear low-pass at 100 Hz, without prewarping.
    const auto k = sampleRate * twiceSecondsPerRadianAt100Hz;
    c0 = c1 = 1.0 / (1.0 + k);
    d1 = (1.0 - k) / (1.0 + k);
}

void ColourStage::clear() noexcept
{
    lastInput = lastOutput = Lanes {};
}

} // namespace brannoval
