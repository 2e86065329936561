#pragma once

#include "engine/dsp/FirstOrderFilter.h"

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
    // Slow average of the squared input, and the low-passed signal the top-end loss fades toward.
    StereoFirstOrder biasMean, biasTop;
};

} // namespace brannoval
