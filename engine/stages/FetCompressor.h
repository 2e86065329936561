#pragma once

#include "engine/dsp/FirstOrderFilter.h"
#include "engine/stages/CompressorHandover.h"

namespace brannoval
{

/** The fast compressor character: a feedback design with a 3 dB soft knee, a release that slows as
    the reduction grows, a program memory that lets sustained compression bite harder, and a colour
    stage whose harmonics grow with the reduction. Runs at the oversampled rate. */
class FetCompressor
{
public:
    void prepare (double oversampledRate);
    void clear() noexcept;

    /** The reduction being applied and the detector's last input. */
    CompressorHandover handover() const noexcept;

    /** Starts a cleared compressor at another character's reduction, as after sustained compression:
        the envelope holds that reduction and the program memory is full when it bites. */
    void takeOver (const CompressorHandover& from) noexcept;

    /** The effective ratio at the start and the end of the next chunk; it moves linearly across it. */
    void setRatio (float startRatio, float endRatio) noexcept
    {
        ratioStart = startRatio;
        ratioEnd = endRatio;
    }

    /** Compresses one up-sampled chunk in place; ramped values move linearly across it and reach
        their end values on its last sample. Returns the largest mix-weighted reduction in dB. */
    float process (float* const* channels, int numChannels, int numSamples, double attackSeconds, double releaseSeconds,
                   float thresholdStart, float thresholdEnd, float makeupStart, float makeupEnd,
                   float mixStart, float mixEnd) noexcept;

private:
    float ratioStart = 4.0f, ratioEnd = 4.0f;
    double sampleRate = 192000.0;
    float envelope = 0.0f;
    float program = 0.0f;
    float lastOutput[2] {};
    StereoFirstOrder dcBlock, lowBand, colourBand;
};

} // namespace brannoval
