#pragma once

#include <cstdint>
#include <cstring>

/** Marks a hot function to be built a second time for processors with FMA and AVX2, the build
    being chosen when the program loads; elsewhere it is built once. */
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
 #define BRANNOVAL_WITH_FMA_CLONE __attribute__ ((target_clones ("default", "arch=x86-64-v3")))
#else
 #define BRANNOVAL_WITH_FMA_CLONE
#endif

namespace brannoval
{

/** Two doubles worked on together: the two channels of a stereo pair in one vector register. A
    mono signal runs in both lanes. */
using Lanes = double __attribute__ ((vector_size (16)));
using LaneBits = std::int64_t __attribute__ ((vector_size (16)));
using FloatLanes = float __attribute__ ((vector_size (8)));

namespace lanes
{
    template <typename To, typename From>
    To bitCast (From from) noexcept
    {
        static_assert (sizeof (To) == sizeof (From));
        To to;
        std::memcpy (&to, &from, sizeof (To));
        return to;
    }

    inline Lanes broadcast (double value) noexcept
    {
        return Lanes { value, value };
    }

    inline Lanes load (float left, float right) noexcept
    {
        return Lanes { static_cast<double> (left), static_cast<double> (right) };
    }

    /** a where the mask is set, b elsewhere. */
    inline Lanes select (LaneBits mask, Lanes a, Lanes b) noexcept
    {
        return bitCast<Lanes> ((bitCast<LaneBits> (a) & mask) | (bitCast<LaneBits> (b) & ~mask));
    }

    inline Lanes abs (Lanes x) noexcept
    {
        return bitCast<Lanes> (bitCast<LaneBits> (x) & LaneBits { INT64_MAX, INT64_MAX });
    }

    /** The magnitude of a with the sign of b. */
    inline Lanes copySign (Lanes a, Lanes b) noexcept
    {
        const LaneBits sign { INT64_MIN, INT64_MIN };
        return bitCast<Lanes> ((bitCast<LaneBits> (a) & ~sign) | (bitCast<LaneBits> (b) & sign));
    }

    /** Like std::clamp: a not-a-number stays one. */
    inline Lanes clamp (Lanes x, double low, double high) noexcept
    {
        x = select (x < broadcast (low), broadcast (low), x);
        return select (x > broadcast (high), broadcast (high), x);
    }

    /** Rounds to the nearest whole number (ties to even); valid below 2^51 in magnitude. */
    inline Lanes roundToWhole (Lanes x) noexcept
    {
        const auto shifter = broadcast (6755399441055744.0); // 1.5 x 2^52
        return (x + shifter) - shifter;
    }

    /** e^x - 1 to within about one unit in the last place, for |x| up to 700 (beyond, and for
        not-a-number, the result is meaningless). */
    inline Lanes expm1 (Lanes x) noexcept
    {
        // x = k ln2 + r with |r| <= ln2 / 2; ln2 split so that k ln2hi is exact. Adding 1.5 x 2^52
        // rounds k to a whole number and leaves it in the low bits.
        const auto shifter = broadcast (6755399441055744.0);
        const auto shifted = x * broadcast (1.4426950408889634074) + shifter;
        const auto k = shifted - shifter;
        const auto r = (x - k * broadcast (6.93147180369123816490e-01)) - k * broadcast (1.90821492927058770002e-10);

        // e^r - 1 = r (1 + r/2! + r^2/3! + ... + r^12/13!), evaluated in a shallow tree.
        const auto r2 = r * r;
        const auto r4 = r2 * r2;
        const auto r8 = r4 * r4;
        const auto pair = [r] (double low, double high) { return broadcast (low) + r * broadcast (high); };
        const auto p01 = pair (1.0, 1.0 / 2.0);
        const auto p23 = pair (1.0 / 6.0, 1.0 / 24.0);
        const auto p45 = pair (1.0 / 120.0, 1.0 / 720.0);
        const auto p67 = pair (1.0 / 5040.0, 1.0 / 40320.0);
        const auto p89 = pair (1.0 / 362880.0, 1.0 / 3628800.0);
        const auto p1011 = pair (1.0 / 39916800.0, 1.0 / 479001600.0);
        const auto p12 = broadcast (1.0 / 6227020800.0);
        const auto q = (p01 + r2 * p23) + r4 * (p45 + r2 * p67) + r8 * ((p89 + r2 * p1011) + r4 * p12);
        const auto expm1OfR = r * q;

        // 2^k from its exponent bits; e^x - 1 = 2^k (e^r - 1) + (2^k - 1).
        const auto exponent = bitCast<LaneBits> (shifted) - bitCast<LaneBits> (shifter) + LaneBits { 1023, 1023 };
        const auto scale = bitCast<Lanes> (exponent << 52);
        return scale * expm1OfR + (scale - broadcast (1.0));
    }

    /** e^x - 1 for |x| up to 0.06, from its series (exact to rounding there). */
    inline Lanes expm1Small (Lanes x) noexcept
    {
        const auto x2 = x * x;
        const auto x4 = x2 * x2;
        const auto x8 = x4 * x4;
        const auto pair = [x] (double low, double high) { return broadcast (low) + x * broadcast (high); };
        const auto q = (pair (1.0, 1.0 / 2.0) + x2 * pair (1.0 / 6.0, 1.0 / 24.0))
                     + x4 * (pair (1.0 / 120.0, 1.0 / 720.0) + x2 * pair (1.0 / 5040.0, 1.0 / 40320.0))
                     + x8 * broadcast (1.0 / 362880.0);
        return x * q;
    }

    /** The hyperbolic tangent to within a few units in the last place; not-a-number stays one. */
    inline Lanes tanh (Lanes x) noexcept
    {
        // Beyond 22 the result rounds to 1.
        auto magnitude = abs (x);
        magnitude = select (magnitude > broadcast (22.0), broadcast (22.0), magnitude);
        const auto e = expm1 (magnitude + magnitude);
        return copySign (e / (e + broadcast (2.0)), x);
    }

    inline double tanh (double x) noexcept
    {
        return tanh (broadcast (x))[0];
    }

    inline double largest (Lanes x) noexcept
    {
        return x[0] > x[1] ? x[0] : x[1];
    }
}

} // namespace brannoval
