#include "engine/ColourStage.h"

#include <cmath>

namespace brannoval
{

namespace
{
    constexpr double driveScale = 0.3;
    constexpr double curveOffset = 0.15;
    constexpr double lowEndDrive = 0.4;
    constexpr double twiceSecondsPerRadianAt100Hz = 2.0 * 0.0015915494309189533;

    // The offset curve is shifted back through 0 and scaled to a slope of 1 there.
    const double curveAtZero = std::tanh (driveScale * curveOffset);
    const double curveSlopeAtZero = driveScale * (1.0 - curveAtZero * curveAtZero);
} // namespace

void ColourStage::prepare (double sampleRate) noexcept
{
    // First-order bilinear low-pass at 100 Hz, without prewarping.
    const auto k = sampleRate * twiceSecondsPerRadianAt100Hz;
    c0 = c1 = 1.0 / (1.0 + k);
    d1 = (1.0 - k) / (1.0 + k);
}

void ColourStage::clear() noexcept
{
    lastInput = lastOutput = Lanes {};
}

Lanes ColourStage::process (Lanes samples) noexcept
{
    const auto shaped = (lanes::tanh (lanes::broadcast (driveScale) * (samples + lanes::broadcast (curveOffset))) - lanes::broadcast (curveAtZero)) / lanes::broadcast (curveSlopeAtZero);

    const auto lowEnd = lanes::broadcast (c0) * shaped + lanes::broadcast (c1) * lastInput - lanes::broadcast (d1) * lastOutput;
    lastInput = shaped;
    lastOutput = lowEnd;

    // The low end is swapped for its soft-saturated self: unity for small levels, limited toward ±2.5.
    return shaped + lanes::tanh (lanes::broadcast (lowEndDrive) * lowEnd) / lanes::broadcast (lowEndDrive) - lowEnd;
}

} // namespace brannoval
