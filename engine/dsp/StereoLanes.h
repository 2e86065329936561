#pragma once

#include "engine/dsp/LogConstants.h"

#include <cstdint>
#include <cstring>

/** Marks a hot function to be built a second time for processors with FMA and AVX2, the build
    being chosen when the program loads; elsewhere it is built once, and so it is in a build for the
    baseline processor only (BRANNOVAL_BASELINE_ONLY), which renders on any machine as one without
    FMA does. */
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) && ! defined(BRANNOVAL_BASELINE_ONLY)
#define BRANNOVAL_WITH_FMA_CLONE __attribute__ ((target_clones ("default", "arch=x86-64-v3")))
#else
#define BRANNOVAL_WITH_FMA_CLONE
#endif

/** Forces a small helper inline, so that a caller built for wider registers uses them for it too,
    and four-wide values never cross a call. */
#define BRANNOVAL_ALWAYS_INLINE [[gnu::always_inline]] inline

// Four-wide vectors pass only between helpers that are forced inline: GCC's note that their ABI
// differs without AVX does not apply here.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace brannoval
{

/** Two doubles worked on together: the two channels of a stereo pair in one vector register. A
    mono signal runs in both lanes. */
using Lanes = double __attribute__ ((vector_size (16)));
using FloatLanes = float __attribute__ ((vector_size (8)));

/** Four doubles: the stereo pairs of two neighbouring samples, for the work that does not depend
    on the sample before. Where the processor has no four-wide registers it runs as two pairs. */
using Quads = double __attribute__ ((vector_size (32)));
using QuadBits = std::int64_t __attribute__ ((vector_size (32)));

namespace lanes
{
    /** The matching integer vector and the broadcast of a value to every lane. Templates all, so
        that nothing four-wide is built where it is not used. */
    template<typename Vector>
    struct Traits
    {
        using Bits = decltype (Vector {} < Vector {});
        // value - 0 (not 0 + value) keeps the sign of a negative zero.
        BRANNOVAL_ALWAYS_INLINE static Vector splat (double value) noexcept { return value - Vector {}; }
        BRANNOVAL_ALWAYS_INLINE static Bits splatBits (std::int64_t value) noexcept { return value - Bits {}; }
    };

    template<typename Vector>
    using BitsOf = typename Traits<Vector>::Bits;

    template<typename To, typename From>
    BRANNOVAL_ALWAYS_INLINE To bitCast (From from) noexcept
    {
        static_assert (sizeof (To) == sizeof (From));
        To to;
        std::memcpy (&to, &from, sizeof (To));
        return to;
    }

    template<typename Vector = Lanes>
    BRANNOVAL_ALWAYS_INLINE Vector splat (double value) noexcept
    {
        return Traits<Vector>::splat (value);
    }

    BRANNOVAL_ALWAYS_INLINE Lanes broadcast (double value) noexcept
    {
        return splat<Lanes> (value);
    }

    BRANNOVAL_ALWAYS_INLINE Lanes load (float left, float right) noexcept
    {
        return Lanes { static_cast<double> (left), static_cast<double> (right) };
    }

    /** a where the mask is set, b elsewhere. */
    template<typename Vector>
    BRANNOVAL_ALWAYS_INLINE Vector select (BitsOf<Vector> mask, Vector a, Vector b) noexcept
    {
        return bitCast<Vector> ((bitCast<BitsOf<Vector>> (a) & mask) | (bitCast<BitsOf<Vector>> (b) & ~mask));
    }

    template<typename Vector>
    BRANNOVAL_ALWAYS_INLINE Vector abs (Vector x) noexcept
    {
        return bitCast<Vector> (bitCast<BitsOf<Vector>> (x) & Traits<Vector>::splatBits (INT64_MAX));
    }

    /** The magnitude of a with the sign of b. */
    template<typename Vector>
    BRANNOVAL_ALWAYS_INLINE Vector copySign (Vector a, Vector b) noexcept
    {
        const auto sign = Traits<Vector>::splatBits (INT64_MIN);
        return bitCast<Vector> ((bitCast<BitsOf<Vector>> (a) & ~sign) | (bitCast<BitsOf<Vector>> (b) & sign));
    }

    /** Like std::clamp: a not-a-number stays one. */
    template<typename Vector>
    BRANNOVAL_ALWAYS_INLINE Vector clamp (Vector x, double low, double high) noexcept
    {
        x = select (x < splat<Vector> (low), splat<Vector> (low), x);
        return select (x > splat<Vector> (high), splat<Vector> (high), x);
    }

    /** low + x high: one rung of a polynomial tree. */
    template<typename Vector>
    BRANNOVAL_ALWAYS_INLINE Vector linear (Vector x, double low, double high) noexcept
    {
        return splat<Vector> (low) + x * splat<Vector> (high);
    }

    /** Rounds to the nearest whole number (ties to even); valid below 2^51 in magnitude. */
    template<typename Vector>
    BRANNOVAL_ALWAYS_INLINE Vector roundToWhole (Vector x) noexcept
    {
        const auto shifter = splat<Vector> (6755399441055744.0); // 1.5 x 2^52
        return (x + shifter) - shifter;
    }

    /** x as k ln2 + r with |r| <= ln2 / 2: the remainder r and 2^k. */
    template<typename Vector>
    struct Ln2Reduction
    {
        Vector remainder, twoToTheK;
    };

    template<typename Vector>
    BRANNOVAL_ALWAYS_INLINE Ln2Reduction<Vector> reduceByLn2 (Vector x) noexcept
    {
        // ln2 split so that k ln2hi is exact. Adding 1.5 x 2^52 rounds k to a whole number and leaves
        // it in the low bits, from which 2^k is built as exponent bits.
        const auto shifter = splat<Vector> (6755399441055744.0);
        const auto shifted = x * splat<Vector> (log2OfE) + shifter;
        const auto k = shifted - shifter;
        const auto r = (x - k * splat<Vector> (6.93147180369123816490e-01)) - k * splat<Vector> (1.90821492927058770002e-10);

        using Bits = BitsOf<Vector>;
        const auto exponent = bitCast<Bits> (shifted) - bitCast<Bits> (shifter) + Traits<Vector>::splatBits (1023);
        return { r, bitCast<Vector> (exponent << 52) };
    }

    /** e^x - 1 to within about one unit in the last place, for |x| up to 700 (beyond, and for
        not-a-number, the result is meaningless). */
    template<typename Vector>
    BRANNOVAL_ALWAYS_INLINE Vector expm1 (Vector x) noexcept
    {
        const auto [r, scale] = reduceByLn2 (x);

        // e^r - 1 = r (1 + r/2! + r^2/3! + ... + r^12/13!), evaluated in a shallow tree.
        const auto r2 = r * r;
        const auto r4 = r2 * r2;
        const auto r8 = r4 * r4;
        const auto p01 = linear (r, 1.0, 1.0 / 2.0);
        const auto p23 = linear (r, 1.0 / 6.0, 1.0 / 24.0);
        const auto p45 = linear (r, 1.0 / 120.0, 1.0 / 720.0);
        const auto p67 = linear (r, 1.0 / 5040.0, 1.0 / 40320.0);
        const auto p89 = linear (r, 1.0 / 362880.0, 1.0 / 3628800.0);
        const auto p1011 = linear (r, 1.0 / 39916800.0, 1.0 / 479001600.0);
        const auto p12 = splat<Vector> (1.0 / 6227020800.0);
        const auto q = (p01 + r2 * p23) + r4 * (p45 + r2 * p67) + r8 * ((p89 + r2 * p1011) + r4 * p12);
        const auto expm1OfR = r * q;

        // e^x - 1 = 2^k (e^r - 1) + (2^k - 1).
        return scale * expm1OfR + (scale - splat<Vector> (1.0));
    }

    /** e^x to within a few units in the last place at every magnitude (1 + e^x - 1 would lose the
        small ones), for |x| up to 700. */
    template<typename Vector>
    BRANNOVAL_ALWAYS_INLINE Vector exp (Vector x) noexcept
    {
        const auto [r, scale] = reduceByLn2 (x);
        return scale * (expm1 (r) + splat<Vector> (1.0));
    }

    /** e^x - 1 for |x| up to 0.06, from its series (exact to rounding there). */
    template<typename Vector>
    BRANNOVAL_ALWAYS_INLINE Vector expm1Small (Vector x) noexcept
    {
        const auto x2 = x * x;
        const auto x4 = x2 * x2;
        const auto x8 = x4 * x4;
        const auto q = (linear (x, 1.0, 1.0 / 2.0) + x2 * linear (x, 1.0 / 6.0, 1.0 / 24.0)) + x4 * (linear (x, 1.0 / 120.0, 1.0 / 720.0) + x2 * linear (x, 1.0 / 5040.0, 1.0 / 40320.0)) + x8 * splat<Vector> (1.0 / 362880.0);
        return x * q;
    }

    /** The hyperbolic tangent to within a few units in the last place; not-a-number stays one. */
    template<typename Vector>
    BRANNOVAL_ALWAYS_INLINE Vector tanh (Vector x) noexcept
    {
        // Beyond 22 the result rounds to 1.
        auto magnitude = abs (x);
        magnitude = select (magnitude > splat<Vector> (22.0), splat<Vector> (22.0), magnitude);
        const auto e = expm1 (magnitude + magnitude);
        return copySign (e / (e + splat<Vector> (2.0)), x);
    }

    BRANNOVAL_ALWAYS_INLINE double tanh (double x) noexcept
    {
        return tanh (broadcast (x))[0];
    }

    BRANNOVAL_ALWAYS_INLINE double largest (Lanes x) noexcept
    {
        return x[0] > x[1] ? x[0] : x[1];
    }

    /** Two neighbouring stereo pairs as one four-wide vector, and back. */
    template<typename Pair = Lanes>
    BRANNOVAL_ALWAYS_INLINE Quads join (const Pair* pairs) noexcept
    {
        Quads joined;
        std::memcpy (&joined, pairs, sizeof (Quads));
        return joined;
    }

    template<typename Pair = Lanes>
    BRANNOVAL_ALWAYS_INLINE void split (Quads joined, Pair* pairs) noexcept
    {
        std::memcpy (pairs, &joined, sizeof (Quads));
    }
} // namespace lanes

} // namespace brannoval

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
