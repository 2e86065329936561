/*
 * Runs a second-order low cut or high cut and crossfades it with the dry signal. update sets the
 * targets of the blend and the frequency; process moves both ramps and redesigns whenever the
 * frequency differs from designedFrequency. Setting that field to 0 marks the coefficients as
 * stale.
 */
#include "engine/CutFilter.h"

#include <juce_core/juce_core.h>

namespace brannoval
{

namespace
{
    constexpr double frequencyGlideSeconds = 0.06;
    constexpr double blendFadeSeconds = 0.02;
    constexpr double lowestDesignHz = 10.0;
}

void CutFilter::setRampLengths (double sampleRate) noexcept
{
    frequency.setLength (frequencyGlideSeconds, sampleRate);
    blend.setLength (blendFadeSeconds, sampleRate);
}

void CutFilter::update (bool on, bool jump, float blendTarget, float frequencyHz) noexcept
{
    const auto effectiveBlend = on ? blendTarget : 0.0f;
    // Stays true on a jump, so a jump to an audible blend restarts the filter from rest.
    bool wasOff = true;

    if (jump)
    {
        blend.jumpTo (effectiveBlend);
    }
    else
    {
        wasOff = blend.isFullyOff();
        blend.setTarget (effectiveBlend);
    }

    // Fading to off leaves frequency and memory alone, so the filter runs on under the fade.
    if (effectiveBlend <= 0.0f)
        return;

    if (wasOff)
    {
        // Nothing of the filter is heard yet, so the frequency may jump; old memory would sound as
        // the blend rises.
        frequency.jumpTo (frequencyHz);
        designedFrequency = 0.0f;
        s1[0] = s1[1] = s2[0] = s2[1] = 0.0;
    }
    else
    {
        frequency.setTarget (frequencyHz);
    }
}

void CutFilter::process (float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept
{
    if (blend.isFullyOff())
    {
        frequency.advance (numSamples);
        return;
    }

    const auto gliding = ! frequency.isIdle();

    if (! gliding)
    {
        const auto settled = frequency.advance (numSamples);

        if (settled != designedFrequency)
            design (settled, sampleRate);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (gliding)
        {
            const auto f = frequency.getNextValue();

            if (f != designedFrequency)
                design (f, sampleRate);
        }

        const auto w = blend.getNextValue();

        for (int c = 0; c < numChannels; ++c)
        {
            const auto x = static_cast<double> (channels[c][i]);
            const auto y = b0 * x + s1[c];
            s1[c] = b1 * x - a1 * y + s2[c];
            s2[c] = b2 * x - a2 * y;
            // A blend of 0 gives the dry sample, 1 the filtered one.
            channels[c][i] = static_cast<float> (x) + (static_cast<float> (y) - static_cast<float> (x)) * w;
        }
    }
}

void CutFilter::clear() noexcept
{
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0;
    designedFrequency = 0.0f;
}

void CutFilter::design (float frequencyHz, double sampleRate) noexcept
{
    const auto f = static_cast<double> (frequencyHz);
    // Keeps the design below Nyquist: at 48 kHz the top is 21600 Hz.
    const auto fc = f < lowestDesignHz ? lowestDesignHz : std::min (f, 0.45 * sampleRate);
    const auto omega = juce::MathConstants<double>::twoPi * fc / sampleRate;
    const auto cosine = std::cos (omega);
    const auto alpha = std::sin (omega) / 1.4142136;
    const auto a0 = 1.0 + alpha;

    if (kind == Kind::lowCut)
    {
        b0 = b2 = (1.0 + cosine) / 2.0 / a0;
        b1 = -(1.0 + cosine) / a0;
    }
    else
    {
        b0 = b2 = (1.0 - cosine) / 2.0 / a0;
        b1 = (1.0 - cosine) / a0;
    }

    a1 = -2.0 * cosine / a0;
    a2 = (1.0 - alpha) / a0;
    // Stores the frequency asked for, not the clamped one: process compares it with the ramp's
    // value, and a clamped one would force a redesign every time.
    designedFrequency = frequencyHz;
}

} // namespace brannoval
