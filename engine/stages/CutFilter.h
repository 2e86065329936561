#pragma once

#include "engine/dsp/Biquad.h"
#include "engine/dsp/Ramp.h"

namespace brannoval
{

/** A second-order Butterworth high-pass (low cut) or low-pass (high cut) whose frequency glides
    between the knob's printed steps and whose output is blended with its input, so that the
    section switch and the knob's first stretch fade the filter in rather than switch it. */
class CutFilter
{
public:
    enum class Kind
    {
        lowCut,
        highCut
    };

    explicit CutFilter (Kind filterKind) noexcept :
        kind (filterKind) {}

    void setRampLengths (double sampleRate) noexcept;

    /** Takes new targets once per block: the section switch, the blend target (the knob position
        clamped to 0..1) and the frequency in Hz. */
    void update (bool on, bool jump, float blendTarget, float frequencyHz) noexcept;

    void process (float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept;

    /** Back to silence; the next chunk designs the coefficients afresh. */
    void clear() noexcept;

    MultiplicativeRamp frequency;
    LinearRamp blend;

private:
    void design (float frequencyHz, double sampleRate) noexcept;

    Kind kind;
    BiquadCoefficients coefficients;
    BiquadState states[2];
    float designedFrequency = 0.0f;
};

} // namespace brannoval
