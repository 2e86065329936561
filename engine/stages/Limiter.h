#pragma once

#include "engine/dsp/SlidingMinimum.h"

#include <vector>

namespace brannoval
{

/** The look-ahead output limiter. It always delays the signal by its look-ahead, so the latency is
    the same whether it works or not; when it works, the gain reaches the reduction a peak needs
    exactly when the peak leaves the delay, and recovers with a 60 ms time constant. Each sample
    leaves under the ceiling it entered with, and a reduction still held when the limiter is
    switched off is released before the plain delay takes over, so moving "limit" never clips or
    steps. */
class Limiter
{
public:
    /** Look-ahead in samples for a sample rate: 1.5 ms, at least one sample. */
    static int lookaheadFor (double sampleRate) noexcept;

    void prepare (double sampleRate);
    void clear() noexcept;

    /** Processes one chunk in place. When active, returns the chunk's largest gain reduction in dB;
        when not, returns 0, and once a reduction still held has been released the audio only passes
        through the delay. */
    float process (float* const* channels, int numChannels, int numSamples, float ceiling, bool active) noexcept;

    int getLookahead() const noexcept { return lookahead; }

private:
    /** One sample through the gain computer; without `active` the sample enters with no ceiling and
        the gain only recovers. Returns the gain applied to the sample leaving the delay. */
    float processLimitingSample (float* const* channels, int numChannels, int sampleIndex, float ceiling, bool active) noexcept;
    void processDelaySample (float* const* channels, int numChannels, int sampleIndex) noexcept;
    int nextIndex() const noexcept { return writeIndex == lookahead ? 0 : writeIndex + 1; }

    int lookahead = 1;
    std::vector<float> delayBuffers[2];
    SlidingMinimum requiredGain;
    std::vector<float> entryCeilings;
    std::vector<float> gainHistory;
    int writeIndex = 0;
    double historySum = 0.0;
    float envelope = 1.0f;
    float releaseCoefficient = 0.0f;
    bool released = true;
};

} // namespace brannoval
