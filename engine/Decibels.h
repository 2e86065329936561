#pragma once

#include <cmath>

namespace brannoval
{

/** 10^(dB / 20), with -100 dB and below taken as silence: no parameter reaches that far, so the
    cut-off only guards the conversion against levels that mean "nothing". */
inline float decibelsToGainOrZero (float decibels) noexcept
{
    return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels / 20.0f);
}

} // namespace brannoval
