#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace brannoval
{

/** True when two values agree to a float's precision: within the smallest normal float, or within one
    epsilon relative to the larger magnitude. Non-finite values agree only when they are identical. */
inline bool approximatelyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min() || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

} // namespace brannoval
