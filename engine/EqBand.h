#pragma once

#include "engine/Ramp.h"

namespace brannoval
{

/** One band of the four-band EQ: its glides and the targets of its dynamic detector. */
class EqBand
{
public:
    void setRampLengths (double sampleRate) noexcept;
    void clear() noexcept;

    MultiplicativeRamp frequency;
    LinearRamp gain;
    LinearRamp shape;
    MultiplicativeRamp q;
    LinearRamp dynamicAmount;
    float detectorThresholdTarget = 0.0f;
};

} // namespace brannoval
