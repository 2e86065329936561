#pragma once

#include "engine/StereoLanes.h"

namespace brannoval
{

/** The tape's magnetic hysteresis after Jiles and Atherton, for both channels at once: the
    magnetisation follows the field by up to four midpoint steps per sample, so that no step moves
    the field by more than 0.6. */
class TapeHysteresis
{
public:
    void clear() noexcept;

    /** The magnetisation for the next field value; c is the reversibility. */
    Lanes process (Lanes field, double c) noexcept;

private:
    Lanes magnetisation {}, lastField {};
    Lanes lastFieldExponential = lanes::broadcast (1.0); // e^(2 lastField)
};

} // namespace brannoval
