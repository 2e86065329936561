#pragma once

namespace brannoval
{

/** The transient shaper's detector: three peak envelopes of the loudest channel, and the gain that
    their shape asks for. It has no threshold, so quiet and loud material are shaped alike. */
class TransientShaper
{
public:
    void prepare (double sampleRate) noexcept;

    /** All envelopes back to 0. */
    void clear() noexcept;

    /** Moves the envelopes on by one sample whose loudest channel has this magnitude. */
    void follow (float peak) noexcept;

    /** The gain in dB for punch and sustain in -1..1: the onset term (instant envelope over the
        20 ms one) and the tail term (400 ms envelope over the 40 ms one), bounded to +12 dB of
        boost and 24 dB of reduction. */
    float gainDb (float punch, float sustain) const noexcept;

    /** The gain for a level in dB, through exp2 as it runs once per sample. */
    static float gainForDecibels (float decibels) noexcept;

private:
    float fastEnvelope = 0.0f, slowEnvelope = 0.0f, longEnvelope = 0.0f;
    float slowAttack = 0.0f, release = 0.0f, longRelease = 0.0f;
};

} // namespace brannoval
