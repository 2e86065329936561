#pragma once

#include "engine/StereoLanes.h"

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

    /** One sample of both channels at once (a mono signal runs in both lanes). */
    Lanes process (Lanes samples) noexcept;

private:
    double c0 = 1.0, c1 = 0.0, d1 = 0.0;
    Lanes lastInput {}, lastOutput {};
};

} // namespace brannoval
