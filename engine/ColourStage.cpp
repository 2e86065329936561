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
}

void ColourStage::prepare (double sampleRate) noexcept
{
    // First-order bilinear low-pass at 100 Hz, without prewarping.
    const auto k = sampleRate * twiceSecondsPerRadianAt100Hz;
    c0 = c1 = 1.0 / (1.0 + k);
    d1 = (1.0 - k) / (1.0 + k);
}

void ColourStage::clear() noexcept
{
    for (int c = 0; c < 2; ++c)
        lastInput[c] = lastOutput[c] = 0.0;
}

double ColourStage::process (int channel, double sample) noexcept
{
    const auto shaped = (std::tanh (driveScale * (sample + curveOffset)) - curveAtZero) / curveSlopeAtZero;

    auto& previousInput = lastInput[channel];
    auto& previousOutput = lastOutput[channel];
    const auto lowEnd = c0 * shaped + c1 * previousInput - d1 * previousOutput;
    previousInput = shaped;
    previousOutput = lowEnd;

    // The low end is swapped for its soft-saturated self: unity for small levels, limited toward ±2.5.
    return shaped + std::tanh (lowEndDrive * lowEnd) / lowEndDrive - lowEnd;
}

} // namespace brannoval
