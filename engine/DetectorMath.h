#pragma once

#include "engine/StereoLanes.h"

#include <cstdint>

namespace brannoval::detectorMath
{

// The compressors' detectors work in single precision. Their logarithm and exponential are taken
// here in double to about 1e-9, far below a float's last place, and inline, so that the chain from
// sample to sample keeps its values in registers instead of spilling them around library calls.

inline constexpr double ln2 = 0.69314718055994530942;
inline constexpr double decibelsPerNeper = 8.6858896380650365530; // 20 / ln 10

/** ln x for a positive, normal x. */
inline double log (double x) noexcept
{
    const auto bits = lanes::bitCast<std::uint64_t> (x);
    auto exponent = static_cast<double> (static_cast<int> ((bits >> 52) & 0x7ff) - 1023);
    auto mantissa = lanes::bitCast<double> ((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);

    // m in [sqrt(1/2), sqrt(2)): ln m = 2 atanh(s) with s = (m - 1) / (m + 1), |s| <= 0.172.
    const auto high = mantissa > 1.4142135623730951;
    mantissa = high ? 0.5 * mantissa : mantissa;
    exponent = high ? exponent + 1.0 : exponent;

    const auto s = (mantissa - 1.0) / (mantissa + 1.0);
    const auto z = s * s;
    const auto series = 1.0 + z * ((1.0 / 3.0) + z * ((1.0 / 5.0) + z * ((1.0 / 7.0) + z * (1.0 / 9.0))));
    return exponent * ln2 + 2.0 * s * series;
}

/** e^x for x from -100 to 30. */
inline double exp (double x) noexcept
{
    const auto shifter = 6755399441055744.0; // 1.5 x 2^52: rounds k and keeps it in the low bits
    const auto shifted = x * 1.4426950408889634074 + shifter;
    const auto k = shifted - shifter;
    const auto r = (x - k * 6.93147180369123816490e-01) - k * 1.90821492927058770002e-10;

    const auto r2 = r * r;
    const auto series = (1.0 + r) + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * ((1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0 + r * (1.0 / 5040.0))));
    const auto exponentBits = (lanes::bitCast<std::int64_t> (shifted) - lanes::bitCast<std::int64_t> (shifter) + 1023) << 52;
    return lanes::bitCast<double> (exponentBits) * series;
}

} // namespace brannoval::detectorMath
