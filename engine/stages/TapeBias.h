#pragma once

namespace brannoval
{

/** The tape's bias error, applied after the tape stage: any error dulls the top end, more so when
    under-biased, and under-bias adds even harmonics whose slow average is removed. */
class TapeBias
{
public:
    void prepare (double oversampledRate) noexcept;
    void clear() noexcept;

    /** True when a bias amount (tapeBias / 100) over a chunk is far enough from 0 to be heard. */
    static bool isAudible (float amountStart, float amountEnd) noexcept;

    /** Processes one up-sampled chunk in place. The bias amount (-1 under-biased to +1 over-biased)
        and the tape switch ramp both move linearly across the chunk. */
    void process (float* const* channels, int numChannels, int numSamples, float tapeOnStart, float tapeOnEnd,
                  float amountStart, float amountEnd) noexcept;

private:
    double topCoefficient = 0.0, meanCoefficient = 0.0;
    double biasMean[2] {}, biasTop[2] {};
};

} // namespace brannoval
