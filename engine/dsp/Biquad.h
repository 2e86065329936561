#pragma once

namespace brannoval
{

/** The coefficients of a second-order section, normalised so that a0 = 1, and the designs the
    engine uses. Angular frequencies are in radians per sample. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    /** Butterworth-like high-pass and low-pass (Q = 0.7071068). */
    static BiquadCoefficients highPass (double omega) noexcept;
    static BiquadCoefficients lowPass (double omega) noexcept;

    /** Band-pass with a peak of 0 dB at its centre. */
    static BiquadCoefficients bandPass (double omega, double q) noexcept;

    /** Second-order shelves; at their corner they give half of the gain in dB. */
    static BiquadCoefficients lowShelf (double gainDb, double q, double omega) noexcept;
    static BiquadCoefficients highShelf (double gainDb, double q, double omega) noexcept;

    /** A bell whose poles are matched to the analogue bell's by impulse invariance and whose
        magnitude equals the analogue bell's at DC, at Nyquist and at the centre, so that high
        bells keep their shape instead of cramping toward Nyquist. 0 dB is the exact identity. */
    static BiquadCoefficients matchedBell (double gainDb, double q, double omega) noexcept;

    /** A first-order high shelf matched to the analogue shelf at DC, at Nyquist and at its corner,
        where it gives half of the gain in dB. */
    static BiquadCoefficients firstOrderHighShelf (double gainDb, double cornerHz, double sampleRate) noexcept;
};

/** The memory of one second-order section in transposed direct form II. */
struct BiquadState
{
    double s1 = 0.0, s2 = 0.0;

    double process (const BiquadCoefficients& c, double x) noexcept
    {
        const auto y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void clear() noexcept { s1 = s2 = 0.0; }
};

/** A second-order section with its own memory, filtering one signal. */
struct Biquad
{
    BiquadCoefficients coefficients;
    BiquadState state;

    double process (double x) noexcept { return state.process (coefficients, x); }
    void clear() noexcept { state.clear(); }
};

} // namespace brannoval
