#pragma once

#include "engine/dsp/FirstOrderFilter.h"

namespace brannoval
{

/** The EQ's colour: a gentle, slightly asymmetric saturation of the whole EQ output, and a further
    soft saturation of its content below about 100 Hz. Small signals pass with unity gain. */
class ColourStage
{
public:
    /** Builds the 100 Hz low-pass that splits off the low end. */
    void prepare (double sampleRate) noexcept;

    void clear() noexcept;

    /** One sample of both channels at once (a mono signal runs in both lanes). Inline, since the
        EQ calls it for every sample. */
    Lanes process (Lanes samples) noexcept
    {
        const auto shaped = (lanes::tanh (lanes::broadcast (driveScale) * (samples + lanes::broadcast (curveOffset))) - lanes::broadcast (curveAtZero)) * lanes::broadcast (inverseSlopeAtZero);

        const auto lowEnd = lowPass.process (shaped);

        // The low end is swapped for its soft-saturated self: unity for small levels, limited toward ±2.5.
        return shaped + lanes::tanh (lanes::broadcast (lowEndDrive) * lowEnd) * lanes::broadcast (1.0 / lowEndDrive) - lowEnd;
    }

private:
    static constexpr double driveScale = 0.3;
    static constexpr double curveOffset = 0.15;
    static constexpr double lowEndDrive = 0.4;

    // The offset curve is shifted back through 0 and scaled to a slope of 1 there.
    double curveAtZero = 0.0, inverseSlopeAtZero = 1.0;
    StereoFirstOrder lowPass;
};

} // namespace brannoval
