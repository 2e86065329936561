/*
 * Holds peaks under a ceiling by delaying the audio and lowering the gain before a peak comes out.
 * Delay, required gain and gain history are rings that share writeIndex. The smallest required
 * gain in the ring drives the envelope, and the envelope's mean over the ring is the gain applied.
 * prepare must run before process, as it sizes the rings.
 */
#include "engine/Limiter.h"

#include <algorithm>
#include <cmath>

namespace brannoval
{

namespace
{
    constexpr double lookaheadSeconds = 0.0015;
    constexpr double releaseSeconds = 0.06;
    constexpr double switchOffFadeSeconds = 0.02;
    constexpr float largestReductionDb = 60.0f;
}

int Limiter::lookaheadFor (double sampleRate) noexcept
{
    // At 44.1 kHz, 66.15 rounds to 66 samples.
    return std::max (1, static_cast<int> (std::lround (lookaheadSeconds * sampleRate)));
}

void Limiter::prepare (double sampleRate)
{
    lookahead = lookaheadFor (sampleRate);
    // One slot more than the delay: the slot after the one being written then holds the sample
    // from exactly lookahead samples ago.
    const auto ringSize = static_cast<size_t> (lookahead + 1);

    for (auto& buffer : delayBuffers)
        buffer.assign (ringSize, 0.0f);

    requiredGain.assign (ringSize, 1.0f);
    gainHistory.assign (ringSize, 1.0f);
    releaseCoefficient = static_cast<float> (std::exp (-1.0 / (releaseSeconds * sampleRate)));
    switchOffStep = static_cast<float> (1.0 / (switchOffFadeSeconds * sampleRate));
    clear();
}

void Limiter::clear() noexcept
{
    for (auto& buffer : delayBuffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);

    std::fill (requiredGain.begin(), requiredGain.end(), 1.0f);
    std::fill (gainHistory.begin(), gainHistory.end(), 1.0f);
    // Must equal the sum of gainHistory, here all ones, or the mean would be off from then on.
    historySum = static_cast<double> (lookahead + 1);
    envelope = 1.0f;
    writeIndex = 0;
}

float Limiter::process (float* const* channels, int numChannels, int numSamples, float ceiling, bool active) noexcept
{
    auto largestReduction = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        if (active)
            largestReduction = std::max (largestReduction, processActiveSample (channels, numChannels, i, ceiling));
        else
            processInactiveSample (channels, numChannels, i);
    }

    return largestReduction;
}

float Limiter::processActiveSample (float* const* channels, int numChannels, int sampleIndex, float ceiling) noexcept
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

    // The loudest channel sets one gain for all, which keeps the stereo balance: a peak of 1.0
    // under a ceiling of 0.5 needs 0.5.
    requiredGain[i] = peak > ceiling ? ceiling / peak : 1.0f;
    const auto smallestGain = std::min (1.0f, *std::min_element (requiredGain.begin(), requiredGain.end()));

    // Falls at once but recovers slowly: with a coefficient of 0.9, 0.5 would rise to 0.55.
    envelope = std::min (1.0f - (1.0f - envelope) * releaseCoefficient, smallestGain);

    // Differences taken in double so that the running sum never drifts from the history it sums.
    historySum += static_cast<double> (envelope) - static_cast<double> (gainHistory[i]);
    gainHistory[i] = envelope;
    // The mean turns a sudden drop into a ramp. With a look-ahead of 3, an envelope falling from 1
    // to 0.5 gives 0.875, 0.75, 0.625 and 0.5, the last just as the peak leaves.
    const auto gain = std::min (static_cast<float> (historySum / static_cast<double> (lookahead + 1)), 1.0f);

    // Catches rounding, and samples whose gain was worked out for a higher ceiling. The ceiling
    // must not be negative.
    for (int c = 0; c < numChannels; ++c)
        channels[c][sampleIndex] = std::clamp (delayBuffers[c][next] * gain, -ceiling, ceiling);

    writeIndex = static_cast<int> (next);

    // The logarithm of 0 is infinite, so the largest reduction is reported instead.
    if (gain <= 0.0f)
        return largestReductionDb;

    return -std::max (20.0f * std::log10 (gain), -largestReductionDb);
}

void Limiter::processInactiveSample (float* const* channels, int numChannels, int sampleIndex) noexcept
{
    const auto i = static_cast<size_t> (writeIndex);
    const auto next = static_cast<size_t> (nextIndex());

    // A reduction still held when the limiter is switched off fades out over at most a switch's
    // 20 ms, as the sections' switches do: dropped at once, it would click. After that the gain is
    // exactly 1 and the signal passes the delay unchanged.
    requiredGain[i] = 1.0f;
    // A straight line, not the release curve: from 0.5 the envelope is back at 1 in 10 ms.
    envelope = std::min (envelope + switchOffStep, 1.0f);
    historySum += static_cast<double> (envelope) - static_cast<double> (gainHistory[i]);
    gainHistory[i] = envelope;
    const auto gain = std::min (static_cast<float> (historySum / static_cast<double> (lookahead + 1)), 1.0f);

    for (int c = 0; c < numChannels; ++c)
    {
        delayBuffers[c][i] = channels[c][sampleIndex];
        channels[c][sampleIndex] = delayBuffers[c][next] * gain;
    }

    writeIndex = static_cast<int> (next);
}

} // namespace brannoval
