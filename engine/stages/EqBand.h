#pragma once

#include "engine/dsp/Biquad.h"
#include "engine/dsp/Ramp.h"
#include "engine/dsp/StereoLanes.h"
#include "engine/stages/BandDetector.h"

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

    /** Filters one sample of both channels at once (a mono signal runs in both lanes). */
    Lanes process (Lanes x) noexcept
    {
        const auto main = mainState.process (mainCoefficients, x);

        if (partnerWeight > 0.0f)
        {
            // A partner coming into use starts from silence, never from a stale state.
            if (! partnerArmed)
            {
                partnerState.clear();
                partnerArmed = true;
            }

            const auto partner = partnerState.process (partnerCoefficients, x);
            return main + (partner - main) * lanes::broadcast (static_cast<double> (partnerWeight));
        }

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

    /** The memory of one second-order section for both channels, in transposed direct form II. */
    struct StereoState
    {
        Lanes s1 {}, s2 {};

        Lanes process (const BiquadCoefficients& c, Lanes x) noexcept
        {
            const auto y = lanes::broadcast (c.b0) * x + s1;
            s1 = lanes::broadcast (c.b1) * x - lanes::broadcast (c.a1) * y + s2;
            s2 = lanes::broadcast (c.b2) * x - lanes::broadcast (c.a2) * y;
            return y;
        }

        void clear() noexcept { s1 = s2 = Lanes {}; }
    };

    void design (float frequencyHz, float gainDb, float shapeValue, float qValue) noexcept;
    void designOuterBand (double omega, double designHz, double gainDb, float shapeValue) noexcept;
    BiquadCoefficients shelf (double gainDb, double shelfQ, double omega) const noexcept;
    void morph (int kind, float t, const BiquadCoefficients& lower, const BiquadCoefficients& upper) noexcept;
    void leaveMorph (Type continuing, float shapeValue) noexcept;

    size_t index = 0;
    double sampleRate = 44100.0;

    BiquadCoefficients mainCoefficients;
    StereoState mainState;
    float designedFrequency = 0.0f;
    float designedGain = 0.0f;
    float designedShape = 0.0f;
    float partnerWeight = 0.0f;
    float effectiveQ = 0.0f;
    BiquadCoefficients partnerCoefficients;
    StereoState partnerState;
    bool partnerArmed = false;
    bool mainIsUpper = false;
    bool inMorph = false;
    float lastShape = 0.0f;
    int morphKind = 0;
    float designedQ = 0.0f;
};

} // namespace brannoval
