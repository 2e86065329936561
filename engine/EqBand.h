#pragma once

#include "engine/BandDetector.h"
#include "engine/Biquad.h"
#include "engine/Ramp.h"

#include <cstddef>

namespace brannoval
{

/** One band of the four-band EQ: its glides, its running filter and its dynamic detector. The outer
    bands sweep from a shelf through a shelf-to-bell morph to a narrowing bell; during a morph a
    second (partner) filter runs beside the main one and the band crossfades between them. */
class EqBand
{
public:
    void setRampLengths (double sampleRate) noexcept;

    /** Band index 0 is the low band, 3 the high band; the two between are bells. */
    void prepare (size_t bandIndex, double sampleRate) noexcept;

    /** Every filter memory, the detector and the armed partner cleared; the next update redesigns. */
    void clear() noexcept;

    /** For a band whose EQ was silent: starts its filters and detector from rest and forces a
        redesign from its present settings. */
    void restartFromSilence() noexcept;

    /** Advances the glides by n samples and redesigns when an input of the design has moved. */
    void update (int numSamples) noexcept;

    /** True while frequency, gain, Q or shape glides. */
    bool isGliding() const noexcept;

    /** Filters one sample of one channel (channel 0 first in each sample). */
    double process (int channel, double x) noexcept
    {
        const auto main = mainStates[channel].process (mainCoefficients, x);

        if (partnerWeight > 0.0f)
        {
            // A partner coming into use starts from silence, never from a stale state.
            if (channel == 0 && ! partnerArmed)
            {
                for (auto& state : partnerStates)
                    state.clear();

                partnerArmed = true;
            }

            const auto partner = partnerStates[channel].process (partnerCoefficients, x);
            return main + (partner - main) * static_cast<double> (partnerWeight);
        }

        if (channel == 0)
            partnerArmed = false;

        return main;
    }

    float getEffectiveQ() const noexcept { return effectiveQ; }

    MultiplicativeRamp frequency;
    LinearRamp gain;
    LinearRamp shape;
    MultiplicativeRamp q;
    LinearRamp dynamicAmount;
    BandDetector detector;

private:
    enum class Type
    {
        bell,
        shelf,
        firstOrderShelf
    };

    void design (float frequencyHz, float gainDb, float shapeValue, float qValue) noexcept;
    void designOuterBand (double omega, double designHz, double gainDb, float shapeValue) noexcept;
    BiquadCoefficients shelf (double gainDb, double shelfQ, double omega) const noexcept;
    void morph (int kind, float t, const BiquadCoefficients& lower, const BiquadCoefficients& upper) noexcept;
    void leaveMorph (Type continuing, float shapeValue) noexcept;

    size_t index = 0;
    double sampleRate = 44100.0;

    BiquadCoefficients mainCoefficients;
    BiquadState mainStates[2];
    float designedFrequency = 0.0f;
    float designedGain = 0.0f;
    float designedShape = 0.0f;
    float partnerWeight = 0.0f;
    float effectiveQ = 0.0f;
    BiquadCoefficients partnerCoefficients;
    BiquadState partnerStates[2];
    bool partnerArmed = false;
    bool mainIsUpper = false;
    bool inMorph = false;
    float lastShape = 0.0f;
    int morphKind = 0;
    float designedQ = 0.0f;
};

} // namespace brannoval
