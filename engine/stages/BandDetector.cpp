/*
 * Measures how loud a band's own range is and turns that into a gain cut in dB, zero or negative.
 * prepare sets the time constants for the sample rate and followBand designs the band-pass, so
 * both come before process. For each sample, process filters the channels, follows their peak,
 * glides the threshold and then moves the cut toward its target. The owner reads the result
 * through getCutDb, as EqBand does when it adds the cut to its gain.
 */
#include "engine/stages/BandDetector.h"

#include "engine/dsp/FastMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace brannoval
{

namespace
{
    constexpr double envelopeAttackSeconds = 0.0008;
    constexpr double envelopeReleaseSeconds = 0.025;
    constexpr double thresholdGlideSeconds = 0.03;
    constexpr double shortestTimeSeconds = 1.0e-6;
    constexpr double lowestBandPassHz = 20.0;
    constexpr double lowestBandPassQ = 0.4;
    // The share of the overshoot removed at 3:1, 1 - 1/3; the largest cut is thus reached 18 dB
    // above the threshold.
    constexpr float ratioFactor = 0.6666666f;
    constexpr float largestCutDb = 12.0f;
    constexpr float quietestActingEnvelope = 1.0e-4f;
    constexpr float silentLevelDb = -120.0f;
    // Deep cuts release more slowly: at -12 dB at 1/2.44 of the speed at 0 dB.
    constexpr float releaseSlowdownPerDb = 0.12f;

    // The share of the remaining distance kept per sample, so that after the given time about 37 %
    // of it is left.
    float decayFor (double seconds, double sampleRate) noexcept
    {
        return static_cast<float> (std::exp (-1.0 / (seconds * sampleRate)));
    }
} // namespace

void BandDetector::prepare (double rate, double attackSeconds, double releaseSeconds) noexcept
{
    sampleRate = rate;
    attack = decayFor (std::max (attackSeconds, shortestTimeSeconds), rate);
    release = decayFor (std::max (releaseSeconds, shortestTimeSeconds), rate);
    envelopeUp = decayFor (envelopeAttackSeconds, rate);
    envelopeDown = decayFor (envelopeReleaseSeconds, rate);
    // Stored as the share moved per sample, unlike the other factors, which are the share kept.
    thresholdGlide = 1.0f - decayFor (thresholdGlideSeconds, rate);
}

void BandDetector::followBand (float bandFrequencyHz, float bandQ) noexcept
{
    if (bandFrequencyHz == designedFrequency && bandQ == designedQ)
        return;

    const auto f = static_cast<double> (bandFrequencyHz);
    // The upper limit keeps the design below half the sample rate: 19845 Hz at 44.1 kHz.
    const auto centreHz = f < lowestBandPassHz ? lowestBandPassHz : std::min (f, 0.45 * sampleRate);
    const auto omega = juce::MathConstants<double>::twoPi * centreHz / sampleRate;
    bandPass = BiquadCoefficients::bandPass (omega, std::max (static_cast<double> (bandQ), lowestBandPassQ));
    // The requested values are kept, not the limited ones, so an unchanged request compares equal
    // next time.
    designedFrequency = bandFrequencyHz;
    designedQ = bandQ;
}

void BandDetector::process (const float* const* channels, int numChannels, int sampleIndex) noexcept
{
    // The louder channel drives one cut for both. There are two filter states, so numChannels must
    // not exceed 2.
    auto peak = 0.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto filtered = bandPassStates[c].process (bandPass, static_cast<double> (channels[c][sampleIndex]));
        peak = std::max (peak, static_cast<float> (std::abs (filtered)));
    }

    const auto follow = peak > envelope ? envelopeUp : envelopeDown;
    envelope = envelope * follow + peak * (1.0f - follow);
    thresholdDb += (thresholdTargetDb - thresholdDb) * thresholdGlide;

    // Below -80 dB no cut is asked for, whatever the threshold. With the threshold at -30 dB and a
    // level of -21 dB the target is -6 dB.
    const auto targetCutDb = envelope < quietestActingEnvelope
                                 ? 0.0f
                                 : -std::clamp ((levelDb() - thresholdDb) * ratioFactor, 0.0f, largestCutDb);

    // A target below the present cut means a deeper cut, so the attack applies; otherwise the
    // release does.
    if (targetCutDb < cutDb)
        cutDb += (targetCutDb - cutDb) * (1.0f - attack);
    else
        cutDb += (targetCutDb - cutDb) * (1.0f - release) / (1.0f - releaseSlowdownPerDb * cutDb);
}

void BandDetector::rest() noexcept
{
    envelope = 0.0f;
    cutDb = 0.0f;
}

void BandDetector::clear() noexcept
{
    for (auto& state : bandPassStates)
        state.clear();

    rest();
}

float BandDetector::levelDb() const noexcept
{
    // Taken for every sample while the band acts, so the inline logarithm rather than the library's.
    return envelope > 0.0f ? std::max (static_cast<float> (fastMath::decibelsOf (static_cast<double> (envelope))), silentLevelDb)
                           : silentLevelDb;
}

} // namespace brannoval
