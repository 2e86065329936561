/*
 * Turns frequency, gain and Q into the five coefficients that BiquadState::process runs. The pass
 * filters and second-order shelves are computed as six raw values and divided by a0 in normalised.
 * The bell and the first-order shelf instead fix their poles and zeros from squared magnitudes at
 * chosen frequencies, so they arrive with a0 already 1. No design keeps state, so coefficients can
 * be recomputed without touching a filter's memory.
 */
#include "engine/dsp/Biquad.h"

#include "engine/dsp/CookbookDesigns.h"
#include "engine/dsp/Decibels.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace brannoval
{

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
    // Dividing sin (omega) by 2 Q gives the alpha that the cookbook designs expect.
    constexpr double twiceButterworthQ = 1.4142136;

    BiquadCoefficients normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
    }

    BiquadCoefficients normalised (const cookbook::Design& d) noexcept
    {
        return normalised (d.b0, d.b1, d.b2, d.a0, d.a1, d.a2);
    }
} // namespace

BiquadCoefficients BiquadCoefficients::highPass (double omega) noexcept
{
    return normalised (cookbook::highPass (std::cos (omega), std::sin (omega) / twiceButterworthQ));
}

BiquadCoefficients BiquadCoefficients::lowPass (double omega) noexcept
{
    return normalised (cookbook::lowPass (std::cos (omega), std::sin (omega) / twiceButterworthQ));
}

BiquadCoefficients BiquadCoefficients::bandPass (double omega, double q) noexcept
{
    // At omega = pi / 2 and q = 0.5, alpha is 1, so b0 = 0.5, b2 = -0.5 and both a terms are 0:
    // gain 1 at the centre, 0 at DC and Nyquist.
    const auto alpha = std::sin (omega) / (2.0 * q);
    return normalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * std::cos (omega), 1.0 - alpha);
}

BiquadCoefficients BiquadCoefficients::lowShelf (double gainDb, double q, double omega) noexcept
{
    // The gain at DC is a squared, so a carries half of the decibels: 12 dB gives a = 1.995 and a
    // gain of 3.98.
    const auto a = decibelsToGain (gainDb / 2.0); // 10^(dB / 40): halving is exact
    const auto beta = 2.0 * std::sqrt (a) * std::sin (omega) / (2.0 * q);
    const auto k = std::cos (omega);

    return normalised (a * ((a + 1.0) - (a - 1.0) * k + beta),
                       2.0 * a * ((a - 1.0) - (a + 1.0) * k),
                       a * ((a + 1.0) - (a - 1.0) * k - beta),
                       (a + 1.0) + (a - 1.0) * k + beta,
                       -2.0 * ((a - 1.0) + (a + 1.0) * k),
                       (a + 1.0) + (a - 1.0) * k - beta);
}

// The low shelf with the sign of the cosine terms turned, which moves the full gain a squared to
// Nyquist and leaves DC at 1.
BiquadCoefficients BiquadCoefficients::highShelf (double gainDb, double q, double omega) noexcept
{
    const auto a = decibelsToGain (gainDb / 2.0); // 10^(dB / 40): halving is exact
    const auto beta = 2.0 * std::sqrt (a) * std::sin (omega) / (2.0 * q);
    const auto k = std::cos (omega);

    return normalised (a * ((a + 1.0) + (a - 1.0) * k + beta),
                       -2.0 * a * ((a - 1.0) + (a + 1.0) * k),
                       a * ((a + 1.0) + (a - 1.0) * k - beta),
                       (a + 1.0) - (a - 1.0) * k + beta,
                       2.0 * ((a - 1.0) - (a + 1.0) * k),
                       (a + 1.0) - (a - 1.0) * k - beta);
}

BiquadCoefficients BiquadCoefficients::matchedBell (double gainDb, double q, double omega) noexcept
{
    const auto g = decibelsToGain (gainDb);
    // Dividing by the root of g makes boosts ring longer and cuts shorter: with q = 0.5, g = 4
    // gives 0.5 and g = 0.25 gives 2.
    const auto zeta = 1.0 / (2.0 * q * std::sqrt (g));

    // Above 1 the poles are real, and cosh replaces cos to keep the root's argument positive.
    const auto ringing = zeta <= 1.0 ? std::cos (std::sqrt (1.0 - zeta * zeta) * omega)
                                     : std::cosh (std::sqrt (zeta * zeta - 1.0) * omega);
    const auto decay = std::exp (-zeta * omega);
    const auto a1 = -2.0 * decay * ringing;
    const auto a2 = decay * decay;

    // The zeros below reproduce the poles to within rounding at 0 dB; give the identity exactly so
    // that a flat band is transparent bit for bit.
    if (gainDb == 0.0)
        return { 1.0, a1, a2, a1, a2 };

    // Squared magnitudes of the pole polynomial at DC and Nyquist, and its cross term.
    const auto poleDc = (1.0 + a1 + a2) * (1.0 + a1 + a2);
    const auto poleNyquist = (1.0 - a1 + a2) * (1.0 - a1 + a2);
    const auto poleCross = -4.0 * a2;

    const auto halfSine = std::sin (omega / 2.0);
    // The squared magnitudes are linear in phi0, phi1 and phi2. Solving for zeroCross divides by
    // phi1 squared, so omega must be above 0.
    const auto phi1 = halfSine * halfSine;
    const auto phi0 = 1.0 - phi1;
    const auto phi2 = 4.0 * phi0 * phi1;

    // The squared magnitude the zeros need at the centre for the gain there to be g.
    const auto r1 = (poleDc * phi0 + poleNyquist * phi1 + poleCross * phi2) * g * g;
    // The slope they need there, as the derivative with respect to phi1; scaled like r1, it makes
    // the response level at the centre, so the peak stays put.
    const auto r2 = (poleNyquist - poleDc + 4.0 * (phi0 - phi1) * poleCross) * g * g;

    const auto zeroDc = poleDc;
    const auto zeroCross = (r1 - r2 * phi1 - zeroDc) / (4.0 * phi1 * phi1);
    const auto zeroNyquist = r2 + zeroDc + 4.0 * (phi1 - phi0) * zeroCross;

    // Returns from squared magnitudes to coefficients: w is b0 + b2, and zeroCross is -4 b0 b2.
    // The max calls keep rounding below zero from turning the roots into not-a-number.
    const auto w = (std::sqrt (zeroDc) + std::sqrt (std::max (zeroNyquist, 0.0))) / 2.0;
    const auto b0 = (w + std::sqrt (std::max (w * w + zeroCross, 0.0))) / 2.0;
    const auto b1 = (std::sqrt (zeroDc) - std::sqrt (std::max (zeroNyquist, 0.0))) / 2.0;
    const auto b2 = -zeroCross / (4.0 * b0);

    return { b0, b1, b2, a1, a2 };
}

BiquadCoefficients BiquadCoefficients::firstOrderHighShelf (double gainDb, double cornerHz, double sampleRate) noexcept
{
    const auto g = decibelsToGain (gainDb);
    const auto cornerOmega = 2.0 * pi * std::min (0.45 * sampleRate, cornerHz);
    const auto nyquistOmega = pi * sampleRate;
    const auto d = std::cos (cornerOmega / sampleRate);

    // Squared magnitudes of the analogue shelf at Nyquist and at its corner.
    const auto cornerSquared = cornerOmega * cornerOmega;
    // Squared gains: with g = 4, atCorner is 4, an amplitude of 2, or half of the 12 dB.
    const auto atNyquist = (g * g * nyquistOmega * nyquistOmega + g * cornerSquared) / (nyquistOmega * nyquistOmega + g * cornerSquared);
    const auto atCorner = (g * g * cornerSquared + g * cornerSquared) / (cornerSquared + g * cornerSquared);

    // With DC fixed at 1 and Nyquist at atNyquist, matching the corner leaves h lambda^2 + u
    // lambda + h = 0 for the pole coefficient lambda.
    const auto h = (1.0 + d) / 2.0 + atNyquist * (1.0 - d) / 2.0 - atCorner;

    if (std::abs (h) >= 1.0e-12)
    {
        const auto u = -2.0 * d * atCorner + (1.0 + d - (1.0 - d) * atNyquist);
        const auto k = u * u - 4.0 * h * h;

        if (k >= 0.0)
        {
            // The two roots multiply to 1, so the reciprocal of one outside the unit circle is the
            // other, stable one.
            auto lambda = (std::sqrt (k) - u) / (2.0 * h);

            if (std::abs (lambda) >= 1.0)
                lambda = 1.0 / lambda;

            const auto rootNyquist = std::sqrt (atNyquist);
            return { ((1.0 + lambda) + (1.0 - lambda) * rootNyquist) / 2.0,
                     ((1.0 + lambda) - (1.0 - lambda) * rootNyquist) / 2.0,
                     0.0, lambda, 0.0 };
        }
    }

    // Flat or unmatched: the bilinear shelf.
    const auto twiceRate = 2.0 * sampleRate;
    // The tangent pre-warps the corner, and the 0.49 limit keeps it short of its pole at Nyquist.
    // At 0 dB h vanishes and this branch gives b0 = 1 and b1 = a1, which cancel to a flat
    // response.
    const auto kappa = std::sqrt (g) * twiceRate * std::tan (pi * std::min (0.49 * sampleRate, cornerHz) / sampleRate);
    const auto m = twiceRate + kappa;
    return { (kappa + twiceRate * g) / m, (kappa - twiceRate * g) / m, 0.0, (kappa - twiceRate) / m, 0.0 };
}

} // namespace brannoval
