/*
 * Declares a compressor that is given its rate through prepare, then its times once and its
 * threshold, makeup and mix as start and end values per chunk.
 */
#pragma once

namespace brannoval
{

/** A compressor character of the oversampled section. */
class VariMuCompressor
{
public:
    void prepare (double oversampledRate);
    void clear() noexcept;

    float process (float* const* channels, int numChannels, int numSamples, double attackSeconds, double releaseSeconds,
                   float thresholdStart, float thresholdEnd, float makeupStart, float makeupEnd,
                   float mixStart, float mixEnd) noexcept;

private:
    double sampleRate = 192000.0;
};

} // namespace brannoval
