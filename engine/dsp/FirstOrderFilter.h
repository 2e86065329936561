#pragma once

#include "engine/dsp/StereoLanes.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace brannoval
{

/** The engine's first-order filter, y = b0 x + b1 x1 - a1 y1 in double precision, on one signal
    (Sample = double) or on a stereo pair with one channel per lane (Sample = Lanes). */
template<typename Sample>
struct FirstOrderFilter
{
    struct Coefficients
    {
        void set (double newB0, double newB1, double newA1) noexcept
        {
            b0 = lanes::splat<Sample> (newB0);
            b1 = lanes::splat<Sample> (newB1);
            a1 = lanes::splat<Sample> (newA1);
        }

        /** Bilinear transform of 1 / (1 + s tau), without pre-warping. */
        void setLowPass (double frequencyHz, double sampleRate) noexcept
        {
            const auto k = 2.0 * sampleRate;
            const auto tau = 1.0 / (juce::MathConstants<double>::twoPi * frequencyHz);
            set (1.0 / (1.0 + k * tau), 1.0 / (1.0 + k * tau), (1.0 - k * tau) / (1.0 + k * tau));
        }

        /** Bilinear transform of s / (s + omega), without pre-warping. */
        void setHighPass (double frequencyHz, double sampleRate) noexcept
        {
            const auto k = 2.0 * sampleRate;
            const auto omega = juce::MathConstants<double>::twoPi * frequencyHz;
            set (k / (k + omega), -k / (k + omega), (omega - k) / (k + omega));
        }

        /** A high-pass with its zero at DC and its pole at the given place: y = pole (y1 + x - x1). */
        void setPoleHighPass (double pole) noexcept
        {
            set (pole, -pole, -pole);
        }

        /** The exponential smoother y += (1 - p) (x - y) with p = e^(-2 pi f / rate): a low-pass
            whose step response has the time constant 1 / (2 pi f). */
        void setSmoother (double frequencyHz, double sampleRate) noexcept
        {
            const auto pole = std::exp (-juce::MathConstants<double>::twoPi * frequencyHz / sampleRate);
            set (1.0 - pole, 0.0, -pole);
        }

        Sample b0 = lanes::splat<Sample> (1.0), b1 {}, a1 {};
    };

    void setLowPass (double frequencyHz, double sampleRate) noexcept { coefficients.setLowPass (frequencyHz, sampleRate); }
    void setHighPass (double frequencyHz, double sampleRate) noexcept { coefficients.setHighPass (frequencyHz, sampleRate); }
    void setSmoother (double frequencyHz, double sampleRate) noexcept { coefficients.setSmoother (frequencyHz, sampleRate); }

    Sample process (Sample x) noexcept
    {
        return step (x, coefficients, x1, y1);
    }

    /** One sample with coefficients of its own (for designs that move from sample to sample). */
    Sample process (Sample x, const Coefficients& c) noexcept
    {
        return step (x, c, x1, y1);
    }

    /** One sample with coefficients and memories of the caller's. */
    BRANNOVAL_ALWAYS_INLINE static Sample step (Sample x, const Coefficients& c, Sample& lastInput, Sample& lastOutput) noexcept
    {
        // The memories' part first: only one product waits for the input.
        const auto y = c.b0 * x + (c.b1 * lastInput - c.a1 * lastOutput);
        lastInput = x;
        lastOutput = y;
        return y;
    }

    void clear() noexcept
    {
        x1 = y1 = Sample {};
    }

    Coefficients coefficients;
    Sample x1 {}, y1 {};
};

using StereoFirstOrder = FirstOrderFilter<Lanes>;

} // namespace brannoval
