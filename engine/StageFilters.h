/*
 * Provides a first-order and a second-order recursive filter that run two channels with one set of
 * coefficients and separate memories. A design call only rewrites the coefficients, so a filter
 * can be retuned between samples without losing its memory, while clear() only zeroes the memory.
 * Until a design is set, the defaults pass the input through unchanged.
 */
#pragma once

#include <cmath>

namespace brannoval
{

namespace stageFilters
{
    inline constexpr double twoPi = 6.283185307179586476925286766559;
}

/** A first-order filter for two channels, designed by the bilinear transform without pre-warping
    and run in double precision: y = b0 x + b1 x1 - a1 y1. */
struct StereoFirstOrder
{
    void setLowPass (double frequencyHz, double sampleRate) noexcept
    {
        // k is the scale factor of the bilinear transform. With frequencyHz at sampleRate / pi, k
        // * tau is 1, giving b0 = b1 = 0.5 and a1 = 0. A frequency of 0 would divide by zero.
        const auto k = 2.0 * sampleRate;
        const auto tau = 1.0 / (stageFilters::twoPi * frequencyHz);
        b0 = b1 = 1.0 / (1.0 + k * tau);
        a1 = (1.0 - k * tau) / (1.0 + k * tau);
    }

    void setHighPass (double frequencyHz, double sampleRate) noexcept
    {
        const auto k = 2.0 * sampleRate;
        const auto omega = stageFilters::twoPi * frequencyHz;
        b0 = k / (k + omega);
        // b0 and b1 cancel, so a constant input settles to zero.
        b1 = -k / (k + omega);
        a1 = (omega - k) / (k + omega);
    }

    double process (double x, int channel) noexcept
    {
        const auto y = b0 * x + b1 * x1[channel] - a1 * y1[channel];
        x1[channel] = x;
        y1[channel] = y;
        return y;
    }

    void clear() noexcept
    {
        x1[0] = x1[1] = y1[0] = y1[1] = 0.0;
    }

    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
    double x1[2] {}, y1[2] {};
};

/** A biquad for two channels in transposed direct form II, double precision, with the cookbook
    designs the oversampled stages use. */
struct StereoBiquad
{
    void setHighPass (double frequencyHz, double sampleRate, double alphaDivisor) noexcept
    {
        const auto omega = stageFilters::twoPi * frequencyHz / sampleRate;
        const auto cosine = std::cos (omega);
        // alphaDivisor is twice the Q: 1.414 gives a Q of 0.707. The frequency must stay below
        // half the sample rate; above it the sine and with it alpha turn negative and the filter
        // becomes unstable.
        const auto alpha = std::sin (omega) / alphaDivisor;
        const auto norm = 1.0 / (1.0 + alpha);
        b0 = b2 = (1.0 + cosine) * 0.5 * norm;
        b1 = -(1.0 + cosine) * norm;
        a1 = -2.0 * cosine * norm;
        a2 = (1.0 - alpha) * norm;
    }

    void setLowPass (double frequencyHz, double sampleRate, double alphaDivisor) noexcept
    {
        const auto omega = stageFilters::twoPi * frequencyHz / sampleRate;
        const auto cosine = std::cos (omega);
        const auto alpha = std::sin (omega) / alphaDivisor;
        const auto norm = 1.0 / (1.0 + alpha);
        b0 = b2 = (1.0 - cosine) * 0.5 * norm;
        b1 = (1.0 - cosine) * norm;
        a1 = -2.0 * cosine * norm;
        a2 = (1.0 - alpha) * norm;
    }

    /** Peaking filter: amplitude A = 10^(gain / 40), alpha = sin(omega) / alphaDivisor. */
    void setPeak (double frequencyHz, double sampleRate, double amplitude, double alphaDivisor) noexcept
    {
        const auto omega = stageFilters::twoPi * frequencyHz / sampleRate;
        const auto cosine = std::cos (omega);
        const auto alpha = std::sin (omega) / alphaDivisor;
        const auto norm = 1.0 / (1.0 + alpha / amplitude);
        // With an amplitude of 1 the numerator equals the denominator, so the filter passes its
        // input unchanged.
        b0 = (1.0 + alpha * amplitude) * norm;
        b1 = a1 = -2.0 * cosine * norm;
        b2 = (1.0 - alpha * amplitude) * norm;
        a2 = (1.0 - alpha / amplitude) * norm;
    }

    double process (double x, int channel) noexcept
    {
        const auto y = b0 * x + s1[channel];
        // Reads the old s2, so it has to run before s2 is overwritten on the next line.
        s1[channel] = b1 * x - a1 * y + s2[channel];
        s2[channel] = b2 * x - a2 * y;
        return y;
    }

    void clear() noexcept
    {
        s1[0] = s1[1] = s2[0] = s2[1] = 0.0;
    }

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1[2] {}, s2[2] {};
};

} // namespace brannoval
