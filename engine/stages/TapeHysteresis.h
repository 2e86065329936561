#pragma once

#include "engine/dsp/StereoLanes.h"

namespace brannoval
{

/** The tape's magnetic hysteresis after Jiles and Atherton, for both channels at once: the
    magnetisation follows the field by up to four midpoint steps per sample, so that no step moves
    the field by more than 0.6. */
class TapeHysteresis
{
public:
    void clear() noexcept;

    /** Turns a span of field values into the magnetisation, in place; sample j takes the
        reversibility reversibilities[j]. */
    void process (Lanes* fields, int length, const double* reversibilities) noexcept;

private:
    struct State
    {
        Lanes magnetisation {}, lastField {};
        Lanes lastFieldExponential = lanes::broadcast (1.0); // e^(2 lastField)
    };

    static Lanes processSample (State& state, Lanes field, double c) noexcept;

    State state;
};

} // namespace brannoval
