#include "engine/stages/TransientShaper.h"

#include "engine/dsp/Decibels.h"

#include <algorithm>
#include <cmath>

namespace brannoval
{

namespace
{
    constexpr double slowAttackSeconds = 0.02;
    constexpr double releaseSeconds = 0.04;
    constexpr double longReleaseSeconds = 0.4;
    constexpr float envelopeOffset = 1.0e-4f;
    constexpr float punchScale = 0.7f;
    constexpr float sustainScale = 0.6f;
    constexpr float largestBoostDb = 12.0f;
    constexpr float largestCutDb = -24.0f;

    float coefficientFor (double seconds, double sampleRate) noexcept
    {
        return static_cast<float> (std::exp (-1.0 / (seconds * sampleRate)));
    }

    // The gain goes from and to decibels through base-2 logarithms and powers, in float.
    constexpr auto decibelsPerDoublingFloat = static_cast<float> (decibelsPerDoubling);
    static_assert (decibelsPerDoublingFloat == 6.0205999f);

    float onePole (float envelope, float peak, float coefficient) noexcept
    {
        return envelope * coefficient + peak * (1.0f - coefficient);
    }

    // How far one envelope stands above another, in dB, never below 0; no logarithm is needed when
    // it does not stand above.
    float excessDb (float upper, float lower) noexcept
    {
        const auto ratio = (upper + envelopeOffset) / (lower + envelopeOffset);
        return ratio > 1.0f ? decibelsPerDoublingFloat * std::log2 (ratio) : 0.0f;
    }
} // namespace

void TransientShaper::prepare (double sampleRate) noexcept
{
    slowAttack = coefficientFor (slowAttackSeconds, sampleRate);
    release = coefficientFor (releaseSeconds, sampleRate);
    longRelease = coefficientFor (longReleaseSeconds, sampleRate);
}

void TransientShaper::clear() noexcept
{
    fastEnvelope = slowEnvelope = longEnvelope = 0.0f;
}

void TransientShaper::follow (float peak) noexcept
{
    fastEnvelope = onePole (fastEnvelope, peak, peak > fastEnvelope ? 0.0f : release);
    slowEnvelope = onePole (slowEnvelope, peak, peak > slowEnvelope ? slowAttack : release);
    longEnvelope = onePole (longEnvelope, peak, peak > longEnvelope ? 0.0f : longRelease);
}

float TransientShaper::gainForDecibels (float decibels) noexcept
{
    return std::exp2 (decibels / decibelsPerDoublingFloat);
}

float TransientShaper::gainDb (float punch, float sustain) const noexcept
{
    // A term whose knob stands at 0 adds nothing, so its envelopes need not be compared.
    const auto attack = punch != 0.0f ? excessDb (fastEnvelope, slowEnvelope) : 0.0f;
    const auto tail = sustain != 0.0f ? excessDb (longEnvelope, fastEnvelope) : 0.0f;
    return std::clamp (punchScale * punch * attack + sustainScale * sustain * tail, largestCutDb, largestBoostDb);
}

} // namespace brannoval
