#pragma once

#include <vector>

namespace brannoval
{

/** The tape stage, run at the oversampled rate. Its delay line always runs at the centre delay, so
    the chain's latency does not depend on the tape switch. */
class TapeModel
{
public:
    /** The centre delay at the base rate in samples: 6 ms, to the nearest sample. */
    static int centreDelayFor (double baseRate) noexcept;

    void prepare (double baseRate, double oversampledRate);
    void clear() noexcept;

    void process (float* const* channels, int numChannels, int numSamples, float tapeOnStart, float tapeOnEnd) noexcept;

private:
    double sampleRate = 192000.0;
    std::vector<float> delayLines[2];
    int writeIndex = 0;
    float centreDelay = 0.0f;
    float maxModulation = 0.0f;
};

} // namespace brannoval
