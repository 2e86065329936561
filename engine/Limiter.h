#pragma once

#include <vector>

namespace brannoval
{

/** The look-ahead output limiter. It always delays the signal by its look-ahead, so the latency is
    the same whether it works or not; when it works, the gain reaches the reduction a peak needs
    exactly when the peak leaves the delay, and recovers with a 60 ms time constant. */
class Limiter
{
public:
    /** Look-ahead in samples for a sample rate: 1.5 ms, at least one sample. */
    static int lookaheadFor (double sampleRate) noexcept;

    void prepare (double sampleRate);
    void clear() noexcept;

    /** Processes one chunk in place. When active, writes each sample's gain reduction in dB, and
        returns the largest; when not, the audio passes through the delay, a reduction still held
        fades out, and 0 is returned. */
    float process (float* const* channels, int numChannels, int numSamples, float ceiling, bool active) noexcept;

    int getLookahead() const noexcept { return lookahead; }

private:
    float processActiveSample (float* const* channels, int numChannels, int sampleIndex, float ceiling) noexcept;
    void processInactiveSample (float* const* channels, int numChannels, int sampleIndex) noexcept;
    int nextIndex() const noexcept { return writeIndex == lookahead ? 0 : writeIndex + 1; }

    int lookahead = 1;
    std::vector<float> delayBuffers[2];
    std::vector<float> requiredGain;
    std::vector<float> gainHistory;
    int writeIndex = 0;
    double historySum = 0.0;
    float envelope = 1.0f;
    float releaseCoefficient = 0.0f;
    float switchOffStep = 1.0f;
};

} // namespace brannoval
