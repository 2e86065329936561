#include "engine/stages/Limiter.h"

#include "engine/dsp/Decibels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brannoval
{

namespace
{
    constexpr double lookaheadSeconds = 0.0015;
    constexpr double releaseSeconds = 0.06;
    constexpr float largestReductionDb = 60.0f;

    // Switched off, the gain recovers with the same time constant but toward a target a little above
    // 1, so that it arrives at exactly 1 without a step: even from a full reduction the envelope
    // gets there in four time constants (1 + 1 / (e^4 - 1) is that target), the average one
    // look-ahead later.
    constexpr float offReleaseTarget = 1.0186574f;

    // What a sample that entered while the limiter was off is clamped to.
    constexpr float noCeiling = std::numeric_limits<float>::max();

    float reductionDbFor (float gain) noexcept
    {
        if (gain <= 0.0f)
            return largestReductionDb;

        return -std::max (gainToDecibels (gain), -largestReductionDb);
    }
} // namespace

int Limiter::lookaheadFor (double sampleRate) noexcept
{
    return std::max (1, static_cast<int> (std::lround (lookaheadSeconds * sampleRate)));
}

void Limiter::prepare (double sampleRate)
{
    lookahead = lookaheadFor (sampleRate);
    const auto ringSize = static_cast<size_t> (lookahead + 1);

    for (auto& buffer : delayBuffers)
        buffer.assign (ringSize, 0.0f);

    requiredGain.prepare (lookahead + 1);
    entryCeilings.assign (ringSize, noCeiling);
    gainHistory.assign (ringSize, 1.0f);
    releaseCoefficient = static_cast<float> (std::exp (-1.0 / (releaseSeconds * sampleRate)));
    clear();
}

void Limiter::clear() noexcept
{
    for (auto& buffer : delayBuffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);

    requiredGain.clear();
    std::fill (entryCeilings.begin(), entryCeilings.end(), noCeiling);
    std::fill (gainHistory.begin(), gainHistory.end(), 1.0f);
    historySum = static_cast<double> (lookahead + 1);
    envelope = 1.0f;
    writeIndex = 0;
    released = true;
}

float Limiter::process (float* const* channels, int numChannels, int numSamples, float ceiling, bool active) noexcept
{
    auto smallestGain = 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        if (active || ! released)
            smallestGain = std::min (smallestGain, processLimitingSample (channels, numChannels, i, ceiling, active));
        else
            processDelaySample (channels, numChannels, i);
    }

    return active ? reductionDbFor (smallestGain) : 0.0f;
}

float Limiter::processLimitingSample (float* const* channels, int numChannels, int sampleIndex, float ceiling, bool active) noexcept
{
    const auto i = static_cast<size_t> (writeIndex);
    const auto next = static_cast<size_t> (nextIndex());
    auto peak = 0.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto input = channels[c][sampleIndex];
        delayBuffers[c][i] = input;
        peak = std::max (peak, std::abs (input));
    }

    entryCeilings[i] = active ? ceiling : noCeiling;
    const auto smallestGain = std::min (1.0f, requiredGain.push (active && peak > ceiling ? ceiling / peak : 1.0f));

    const auto recovered = active ? 1.0f - (1.0f - envelope) * releaseCoefficient
                                  : std::min (1.0f, offReleaseTarget - (offReleaseTarget - envelope) * releaseCoefficient);
    envelope = std::min (recovered, smallestGain);

    // Differences taken in double so that the running sum never drifts from the history it sums.
    historySum += static_cast<double> (envelope) - static_cast<double> (gainHistory[i]);
    gainHistory[i] = envelope;
    const auto gain = std::min (static_cast<float> (historySum / static_cast<double> (lookahead + 1)), 1.0f);

    // Clamped to the ceiling the sample entered with: the gain already in the delay was worked out
    // for that one, so a ceiling lowered since then is not clipped into it.
    const auto exitCeiling = entryCeilings[next];

    for (int c = 0; c < numChannels; ++c)
        channels[c][sampleIndex] = std::clamp (delayBuffers[c][next] * gain, -exitCeiling, exitCeiling);

    writeIndex = static_cast<int> (next);

    // Every required gain in the window is 1 and the averaged gain has arrived at 1, and stays
    // there while nothing needs reducing: the plain delay gives the very same samples.
    released = envelope == 1.0f && gain == 1.0f;
    return gain;
}

void Limiter::processDelaySample (float* const* channels, int numChannels, int sampleIndex) noexcept
{
    const auto i = static_cast<size_t> (writeIndex);
    const auto next = static_cast<size_t> (nextIndex());

    for (int c = 0; c < numChannels; ++c)
    {
        delayBuffers[c][i] = channels[c][sampleIndex];
        channels[c][sampleIndex] = delayBuffers[c][next];
    }

    // The window of required gains is left alone: it holds only ones here, and the next pushed
    // value, never above 1, sweeps them out.
    entryCeilings[i] = noCeiling;
    historySum += 1.0 - static_cast<double> (gainHistory[i]);
    gainHistory[i] = 1.0f;
    envelope = 1.0f;
    writeIndex = static_cast<int> (next);
}

} // namespace brannoval
