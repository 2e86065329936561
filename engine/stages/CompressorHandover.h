#pragma once

namespace brannoval
{

/** What one compressor character passes to the other when the character switch moves: the reduction
    it applies and the last output its detector heard, so that the incoming character carries on
    from there instead of starting from no reduction. */
struct CompressorHandover
{
    double reductionDb = 0.0;
    float lastOutput[2] {};
};

} // namespace brannoval
