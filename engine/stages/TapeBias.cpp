#include "engine/stages/TapeBias.h"

#include "engine/dsp/StageFilters.h"

#include <juce_core/juce_core.h>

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
    topCoefficient = std::exp (-juce::MathConstants<double>::twoPi * topLossHz / oversampledRate);
    meanCoefficient = std::exp (-juce::MathConstants<double>::twoPi * meanHz / oversampledRate);
}

void TapeBias::clear() noexcept
{
    for (int c = 0; c < 2; ++c)
        biasMean[c] = biasTop[c] = 0.0;
}

bool TapeBias::isAudible (float amountStart, float amountEnd) noexcept
{
    return std::abs (amountStart) > smallestAudibleAmount || std::abs (amountEnd) > smallestAudibleAmount;
}

BRANNOVAL_WITH_FMA_CLONE
void TapeBias::process (float* const* channels, int numChannels, int numSamples, float tapeOnStart, float tapeOnEnd,
                        float amountStart, float amountEnd) noexcept
{
    for (int j = 0; j < numSamples; ++j)
    {
        const auto fraction = static_cast<float> (j + 1) / static_cast<float> (numSamples);
        const auto switchAmount = static_cast<double> (tapeOnStart + (tapeOnEnd - tapeOnStart) * fraction);
        const auto amount = amountStart + (amountEnd - amountStart) * fraction;
        const auto underBias = static_cast<double> (std::max (-amount, 0.0f));
        const auto overBias = static_cast<double> (std::max (amount, 0.0f));
        const auto evenShare = 0.14 * underBias;
        const auto topLoss = 0.32 * underBias + 0.2 * overBias;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto x = static_cast<double> (channels[c][j]);
            const auto square = x * x;
            biasMean[c] += (square - biasMean[c]) * (1.0 - meanCoefficient);
            const auto v = x + (square - biasMean[c]) * evenShare;
            biasTop[c] += (v - biasTop[c]) * (1.0 - topCoefficient);
            const auto w = v + (biasTop[c] - v) * topLoss;
            channels[c][j] = static_cast<float> (x + (w - x) * switchAmount);
        }
    }
}

} // namespace brannoval
