/*
 * Adds an even harmonic and a loss of highs to an up-sampled chunk, both scaled by a ramped bias
 * amount, and fades the result in with the tape switch. prepare sets the corners of the two
 * smoothers; process runs both for each sample whatever the amounts, so their state keeps
 * following the signal.
 */
#include "engine/stages/TapeBias.h"

#include <algorithm>
#include <cmath>

namespace brannoval
{

namespace
{
    constexpr double topLossHz = 7000.0;
    constexpr double meanHz = 8.0;
    constexpr float smallestAudibleAmount = 0.0001f;
} // namespace

void TapeBias::prepare (double oversampledRate) noexcept
{
    biasTop.setSmoother (topLossHz, oversampledRate);
    biasMean.setSmoother (meanHz, oversampledRate);
}

void TapeBias::clear() noexcept
{
    biasMean.clear();
    biasTop.clear();
}

bool TapeBias::isAudible (float amountStart, float amountEnd) noexcept
{
    // The amount moves in a straight line, so its largest magnitude lies at one end of the chunk.
    return std::abs (amountStart) > smallestAudibleAmount || std::abs (amountEnd) > smallestAudibleAmount;
}

BRANNOVAL_WITH_FMA_CLONE
void TapeBias::process (float* const* channels, int numChannels, int numSamples, float tapeOnStart, float tapeOnEnd,
                        float amountStart, float amountEnd) noexcept
{
    auto* const left = channels[0];
    auto* const right = channels[numChannels > 1 ? 1 : 0];

    for (int j = 0; j < numSamples; ++j)
    {
        const auto fraction = static_cast<float> (j + 1) / static_cast<float> (numSamples);
        const auto switchAmount = static_cast<double> (tapeOnStart + (tapeOnEnd - tapeOnStart) * fraction);
        const auto amount = amountStart + (amountEnd - amountStart) * fraction;
        const auto underBias = static_cast<double> (std::max (-amount, 0.0f));
        const auto overBias = static_cast<double> (std::max (amount, 0.0f));
        // At an amount of -0.5 the even share is 0.07 and the top loss 0.16; at +0.5 they are 0
        // and 0.1.
        const auto evenShare = 0.14 * underBias;
        const auto topLoss = 0.32 * underBias + 0.2 * overBias;

        // A mono signal runs in both lanes.
        const auto x = lanes::load (left[j], right[j]);
        const auto square = x * x;
        const auto v = x + (square - biasMean.process (square)) * lanes::broadcast (evenShare);
        const auto w = v + (biasTop.process (v) - v) * lanes::broadcast (topLoss);
        const auto out = x + (w - x) * lanes::broadcast (switchAmount);

        left[j] = static_cast<float> (out[0]);

        if (numChannels > 1)
            right[j] = static_cast<float> (out[1]);
    }
}

} // namespace brannoval
