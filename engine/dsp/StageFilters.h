#pragma once

#include "engine/dsp/CookbookDesigns.h"
#include "engine/dsp/StereoLanes.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace brannoval
{

/** A biquad for a stereo pair (one channel per lane) in transposed direct form II, double precision,
    with the cookbook designs the oversampled stages use. */
struct StereoBiquad
{
    struct Coefficients
    {
        void set (double newB0, double newB1, double newB2, double newA1, double newA2) noexcept
        {
            b0 = lanes::broadcast (newB0);
            b1 = lanes::broadcast (newB1);
            b2 = lanes::broadcast (newB2);
            a1 = lanes::broadcast (newA1);
            a2 = lanes::broadcast (newA2);
        }

        /** A cookbook design, normalised by multiplying with 1 / a0. */
        void set (const cookbook::Design& design) noexcept
        {
            const auto norm = 1.0 / design.a0;
            set (design.b0 * norm, design.b1 * norm, design.b2 * norm, design.a1 * norm, design.a2 * norm);
        }

        void setHighPassFrom (double cosine, double alpha) noexcept { set (cookbook::highPass (cosine, alpha)); }
        void setLowPassFrom (double cosine, double alpha) noexcept { set (cookbook::lowPass (cosine, alpha)); }

        void setPeakFrom (double cosine, double alpha, double amplitude, double inverseAmplitude) noexcept
        {
            set (cookbook::peak (cosine, alpha, amplitude, inverseAmplitude));
        }

        Lanes b0 { 1.0, 1.0 }, b1 {}, b2 {}, a1 {}, a2 {};
    };

    static double omegaOf (double frequencyHz, double sampleRate) noexcept
    {
        return juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;
    }

    void setHighPass (double frequencyHz, double sampleRate, double alphaDivisor) noexcept
    {
        const auto omega = omegaOf (frequencyHz, sampleRate);
        coefficients.setHighPassFrom (std::cos (omega), std::sin (omega) / alphaDivisor);
    }

    void setLowPass (double frequencyHz, double sampleRate, double alphaDivisor) noexcept
    {
        const auto omega = omegaOf (frequencyHz, sampleRate);
        coefficients.setLowPassFrom (std::cos (omega), std::sin (omega) / alphaDivisor);
    }

    Lanes process (Lanes x) noexcept
    {
        return process (x, coefficients);
    }

    /** One sample with coefficients of its own (for designs that move from sample to sample). */
    Lanes process (Lanes x, const Coefficients& c) noexcept
    {
        const auto y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void clear() noexcept
    {
        s1 = s2 = Lanes {};
    }

    Coefficients coefficients;
    Lanes s1 {}, s2 {};
};

} // namespace brannoval
