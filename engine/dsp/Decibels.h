#pragma once

#include <cmath>

namespace brannoval
{

/** 20 log10 (2): the decibels of a doubling, for conversions through base-2 logarithms and powers,
    which cost far less per sample than log10 and pow (10, x). */
inline constexpr double decibelsPerDoubling = 6.0205999132796239;

/** 10^(dB / 20), in the precision of the argument. */
template<typename Value>
Value decibelsToGain (Value decibels) noexcept
{
    return std::pow (Value (10), decibels / Value (20));
}

/** 20 log10 (gain): minus infinity for silence. */
inline float gainToDecibels (float gain) noexcept
{
    return 20.0f * std::log10 (gain);
}

/** 10^(dB / 20), with -100 dB and below taken as silence: no parameter reaches that far, so the
    cut-off only guards the conversion against levels that mean "nothing". */
inline float decibelsToGainOrZero (float decibels) noexcept
{
    return decibels <= -100.0f ? 0.0f : decibelsToGain (decibels);
}

} // namespace brannoval
