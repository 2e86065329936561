#pragma once

namespace brannoval::cookbook
{

/** A biquad's coefficients before they are divided by a0. */
struct Design
{
    double b0, b1, b2, a0, a1, a2;
};

/** The cookbook designs, each from the cosine of omega and alpha = sin(omega) / (2 Q). */
inline Design highPass (double cosine, double alpha) noexcept
{
    return { (1.0 + cosine) * 0.5, -(1.0 + cosine), (1.0 + cosine) * 0.5, 1.0 + alpha, -2.0 * cosine, 1.0 - alpha };
}

inline Design lowPass (double cosine, double alpha) noexcept
{
    return { (1.0 - cosine) * 0.5, 1.0 - cosine, (1.0 - cosine) * 0.5, 1.0 + alpha, -2.0 * cosine, 1.0 - alpha };
}

/** Peaking filter; amplitude is A = 10^(gain / 40), given with its inverse. */
inline Design peak (double cosine, double alpha, double amplitude, double inverseAmplitude) noexcept
{
    return { 1.0 + alpha * amplitude, -2.0 * cosine, 1.0 - alpha * amplitude, 1.0 + alpha * inverseAmplitude, -2.0 * cosine, 1.0 - alpha * inverseAmplitude };
}

} // namespace brannoval::cookbook
