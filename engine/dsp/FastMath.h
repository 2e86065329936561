#pragma once

#include "engine/dsp/Decibels.h"
#include "engine/dsp/StereoLanes.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

// Exponentials and logarithms for per-sample work, inline arithmetic only: a few parts in 1e9, far
// below what a float sample can hold, at a fraction of the library calls' cost.

namespace brannoval::fastMath
{

/** 2^x to within 1e-8 of itself (4e-8 dB), for |x| up to 1000; beyond, the result is meaningless,
    and not-a-number stays one. */
template<typename Vector, typename = std::enable_if_t<! std::is_arithmetic_v<Vector>>>
BRANNOVAL_ALWAYS_INLINE Vector exp2 (Vector x) noexcept
{
    // x = k + r with |r| <= 1/2; adding 1.5 x 2^52 rounds k to a whole number and leaves it in the low bits.
    const auto shifter = lanes::splat<Vector> (6755399441055744.0);
    const auto shifted = x + shifter;
    const auto k = shifted - shifter;
    const auto r = (x - k) * lanes::splat<Vector> (ln2);

    // e^r, |r| <= 0.35, from its series to the seventh power.
    const auto r2 = r * r;
    const auto low = lanes::linear (r, 1.0, 1.0) + r2 * lanes::linear (r, 1.0 / 2.0, 1.0 / 6.0);
    const auto high = lanes::linear (r, 1.0 / 24.0, 1.0 / 120.0) + r2 * lanes::linear (r, 1.0 / 720.0, 1.0 / 5040.0);
    const auto exponential = low + (r2 * r2) * high;

    using Bits = lanes::BitsOf<Vector>;
    const auto exponent = lanes::bitCast<Bits> (shifted) - lanes::bitCast<Bits> (shifter) + lanes::Traits<Vector>::splatBits (1023);
    return exponential * lanes::bitCast<Vector> (exponent << 52);
}

BRANNOVAL_ALWAYS_INLINE double exp2 (double x) noexcept
{
    return exp2 (lanes::broadcast (x))[0];
}

/** The hyperbolic tangent to within 4e-9 of full scale; not-a-number stays one. */
template<typename Vector, typename = std::enable_if_t<! std::is_arithmetic_v<Vector>>>
BRANNOVAL_ALWAYS_INLINE Vector tanh (Vector x) noexcept
{
    // Beyond 22 the result rounds to 1.
    auto magnitude = lanes::abs (x);
    magnitude = lanes::select (magnitude > lanes::splat<Vector> (22.0), lanes::splat<Vector> (22.0), magnitude);
    const auto e = exp2 (magnitude * lanes::splat<Vector> (2.0 * log2OfE));
    const auto one = lanes::splat<Vector> (1.0);
    return lanes::copySign (one - lanes::splat<Vector> (2.0) / (e + one), x);
}

BRANNOVAL_ALWAYS_INLINE double tanh (double x) noexcept
{
    return tanh (lanes::broadcast (x))[0];
}

namespace detail
{
    /** For each of 128 equal steps of the mantissa in [1, 2): the reciprocal of the step's start and
        the start's base-2 logarithm. */
    struct Log2Table
    {
        static constexpr int bits = 7;
        static constexpr int size = 1 << bits;

        Log2Table() noexcept
        {
            for (int i = 0; i < size; ++i)
            {
                const auto start = 1.0 + static_cast<double> (i) / size;
                reciprocal[i] = 1.0 / start;
                logOfStart[i] = std::log2 (start);
            }
        }

        double reciprocal[size];
        double logOfStart[size];
    };

    inline const Log2Table log2Table;
} // namespace detail

/** The base-2 logarithm to within 1e-13, exact for powers of 2, for positive normal numbers. */
BRANNOVAL_ALWAYS_INLINE double log2 (double x) noexcept
{
    // x = 2^e m with m in [1, 2); m = s (1 + r) with s the start of m's step, 0 <= r < 1/128.
    const auto bits = lanes::bitCast<std::int64_t> (x);
    const auto exponent = (bits >> 52) - 1023;
    const auto step = static_cast<int> ((bits >> (52 - detail::Log2Table::bits)) & (detail::Log2Table::size - 1));
    const auto m = lanes::bitCast<double> ((bits & 0x000fffffffffffff) | 0x3ff0000000000000);
    const auto r = m * detail::log2Table.reciprocal[step] - 1.0;

    // ln (1 + r) from its series to the sixth power.
    const auto r2 = r * r;
    const auto logOnePlusR = r + r2 * ((-1.0 / 2.0 + r * (1.0 / 3.0)) + r2 * ((-1.0 / 4.0 + r * (1.0 / 5.0)) + r2 * (-1.0 / 6.0)));
    return (static_cast<double> (exponent) + detail::log2Table.logOfStart[step]) + logOnePlusR * log2OfE;
}

/** 20 log10 (gain) through the fast base-2 logarithm; gain > 0. */
BRANNOVAL_ALWAYS_INLINE double decibelsOf (double gain) noexcept
{
    return decibelsPerDoubling * log2 (gain);
}

/** 10^(dB / 20) through the fast base-2 power. */
BRANNOVAL_ALWAYS_INLINE double gainOf (double decibels) noexcept
{
    return exp2 (decibels / decibelsPerDoubling);
}

} // namespace brannoval::fastMath
