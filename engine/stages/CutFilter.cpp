/*
 * Fades a low or high cut in and out and redesigns it as its frequency glides. update sets the
 * targets, and process then filters the channels in place, mixing filtered and dry signal by the
 * blend ramp. Ramp lengths must be set before either is used.
 */
#include "engine/stages/CutFilter.h"

#include <juce_core/juce_core.h>

namespace brannoval
{

namespace
{
    constexpr double frequencyGlideSeconds = 0.06;
    constexpr double blendFadeSeconds = 0.02;
    constexpr double lowestDesignHz = 10.0;
} // namespace

void CutFilter::setRampLengths (double sampleRate) noexcept
{
    frequency.setLength (frequencyGlideSeconds, sampleRate);
    blend.setLength (blendFadeSeconds, sampleRate);
}

void CutFilter::update (bool on, bool jump, float blendTarget, float frequencyHz) noexcept
{
    // Switching the section off is a fade to zero blend, like turning the knob down.
    const auto effectiveBlend = on ? blendTarget : 0.0f;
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

    // A filter that is fading out keeps its frequency target.
    if (effectiveBlend <= 0.0f)
        return;

    // Nothing of the filter is heard yet, so the frequency may jump and old state is dropped.
    if (wasOff)
    {
        frequency.jumpTo (frequencyHz);
        clear();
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
        // The frequency ramp keeps time even while the filter is skipped.
        frequency.advance (numSamples);
        return;
    }

    const auto gliding = ! frequency.isIdle();

    // A settled frequency needs one check per call; a gliding one is redesigned sample by sample.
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
            const auto x = channels[c][i];
            const auto y = static_cast<float> (states[c].process (coefficients, static_cast<double> (x)));
            // A blend of 0.25 gives three quarters dry signal and one quarter filtered.
            channels[c][i] = x + (y - x) * w;
        }
    }
}

void CutFilter::clear() noexcept
{
    for (auto& state : states)
        state.clear();

    designedFrequency = 0.0f;
}

void CutFilter::design (float frequencyHz, double sampleRate) noexcept
{
    const auto f = static_cast<double> (frequencyHz);
    const auto designHz = f < lowestDesignHz ? lowestDesignHz : std::min (f, 0.45 * sampleRate);
    const auto omega = juce::MathConstants<double>::twoPi * designHz / sampleRate;

    coefficients = kind == Kind::lowCut ? BiquadCoefficients::highPass (omega) : BiquadCoefficients::lowPass (omega);
    designedFrequency = frequencyHz;
}

} // namespace brannoval
