#pragma once

#include "engine/dsp/Biquad.h"

namespace brannoval
{

/** The detector of a dynamic EQ band: a band-pass over the band's own frequency range of the EQ
    input, a peak envelope, and the cut it asks of the band, like a 3:1 band compressor with at
    most 12 dB of reduction. */
class BandDetector
{
public:
    void prepare (double sampleRate, double attackSeconds, double releaseSeconds) noexcept;

    /** Redesigns the band-pass when the band's frequency or Q has moved since the last design. */
    void followBand (float bandFrequencyHz, float bandQ) noexcept;

    /** One step on sample `sampleIndex` of the given channels. */
    void process (const float* const* channels, int numChannels, int sampleIndex) noexcept;

    /** Envelope and cut to 0, so that the band starts from rest when it next acts. */
    void rest() noexcept;

    /** Band-pass memory, envelope and cut to 0. */
    void clear() noexcept;

    /** The envelope in dB, floored at -120 dB. */
    float levelDb() const noexcept;

    float getCutDb() const noexcept { return cutDb; }

    /** The band's threshold in dB: the detector glides toward it over 30 ms. */
    float thresholdTargetDb = 0.0f;
    float thresholdDb = 0.0f;

private:
    double sampleRate = 44100.0;
    BiquadCoefficients bandPass;
    BiquadState bandPassStates[2];
    float designedFrequency = 0.0f;
    float envelope = 0.0f;
    float cutDb = 0.0f;
    float designedQ = 0.0f;

    float attack = 0.0f, release = 0.0f;
    float envelopeUp = 0.0f, envelopeDown = 0.0f, thresholdGlide = 0.0f;
};

} // namespace brannoval
