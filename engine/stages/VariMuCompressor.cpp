/*
 * Compresses by feedback: each sample's gain comes from an envelope driven by the output written
 * for the sample before, so the loop in process cannot be reordered or split by channel. The path
 * is detector filter, soft knee, attack, hold and release, gain computer, then colour stage and
 * mix. Calls must start with prepare, which sets every coefficient from the sample rate, and
 * setDepth has to come before takeOver or process. The costly parts (time steps, gain, attack
 * level) are cached beside the inputs they were found for and redone when those change.
 */
#include "engine/stages/VariMuCompressor.h"

#include "engine/dsp/FastMath.h"
#include "engine/stages/CompressorOutput.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace brannoval
{

namespace
{
    constexpr double holdSeconds = 0.02;
    constexpr double shortestAttackSeconds = 1.0e-5;
    // The raw reduction is bent towards this bound by tanh: 10 dB stays about 9.8 dB, while 40 dB
    // becomes about 30.5 dB.
    constexpr double reductionBoundDb = 40.0;
    constexpr double largestLowCutHz = 40.0;
    constexpr double colourInputLimit = 4.0;
    constexpr double lowBandDrive = 0.7;
} // namespace

void VariMuCompressor::prepare (double oversampledRate)
{
    sampleRate = oversampledRate;
    holdSamples = static_cast<int> (std::lround (holdSeconds * sampleRate));
    // No envelope falls below 0, so -1 can never match one and the first sample recomputes
    // whatever depends on the sample rate.
    cachedAttack = cachedRelease = -1.0;
    gainEnvelope = attackLevelEnvelope = -1.0;

    lowBand.setLowPass (90.0, sampleRate);
    detectorFilter.setHighPass (35.0, sampleRate, 1.414);
    topFilter.setLowPass (std::min (0.45 * sampleRate, 35000.0), sampleRate, 1.4);
    lowRollOff.setHighPass (25.0, sampleRate);
    colourBand.setLowPass (250.0, sampleRate);
    dcBlock.setHighPass (5.0, sampleRate);
}

void VariMuCompressor::clear() noexcept
{
    // The cached gain and attack level may stay: each is keyed by the envelope it belongs to, so
    // neither is used for the wrong one.
    fastEnvelope = slowEnvelope = 0.0;
    holdCounter = 0;
    lastOutput[0] = lastOutput[1] = 0.0f;
    lowBand.clear();
    detectorFilter.clear();
    topFilter.clear();
    lowRollOff.clear();
    colourBand.clear();
    dcBlock.clear();

    rumbleInput = rumbleOutput = Lanes {};
}

CompressorHandover VariMuCompressor::handover() const noexcept
{
    const auto envelope = fastEnvelope;
    return { reductionBoundDb * std::tanh (depthStart * (envelope + 1.5 * envelope * envelope) / reductionBoundDb),
             { lastOutput[0], lastOutput[1] } };
}

void VariMuCompressor::takeOver (const CompressorHandover& from) noexcept
{
    // The gain computer solved for the envelope: depth (M + 1.5 M^2) = 40 atanh (reduction / 40).
    const auto reduction = std::clamp (from.reductionDb, 0.0, 0.999 * reductionBoundDb);
    // The positive root of 1.5 M^2 + M = product. With a depth of 1 and 10 dB of reduction,
    // product is 10.22 and the envelope 2.30; put back, 2.30 + 1.5 * 5.28 gives 10.22 again.
    const auto product = reductionBoundDb * std::atanh (reduction / reductionBoundDb) / std::max (depthStart, 1.0e-3);
    fastEnvelope = (std::sqrt (1.0 + 6.0 * product) - 1.0) / 3.0;

    // Settled, the slow companion has caught up with the fast envelope; it moves only for long releases.
    slowEnvelope = programShare > 0.0 ? fastEnvelope : 0.0;
    lastOutput[0] = from.lastOutput[0];
    lastOutput[1] = from.lastOutput[1];
}

void VariMuCompressor::updateGainComputer (double depth) noexcept
{
    gainEnvelope = fastEnvelope;
    gainDepth = depth;
    reductionDb = reductionBoundDb * fastMath::tanh (depth * (fastEnvelope + 1.5 * fastEnvelope * fastEnvelope) * (1.0 / reductionBoundDb));
    reductionGain = fastMath::gainOf (-reductionDb);
    // The corner climbs by 2.5 Hz per dB and stops at 40 Hz: 10 dB of reduction gives 25 Hz, 16 dB
    // or more gives 40 Hz.
    rumbleCut.setPoleHighPass (1.0 / (1.0 + juce::MathConstants<double>::twoPi / sampleRate * std::min (2.5 * reductionDb, largestLowCutHz)));
}

void VariMuCompressor::updateAttackLevel (float threshold) noexcept
{
    attackLevelEnvelope = fastEnvelope;
    attackLevelThreshold = threshold;

    if (fastEnvelope <= 0.0)
    {
        attackLevel = 0.0f; // every level lies above an envelope of 0
        return;
    }

    // The knee gives over = M where (level - threshold) / 2 = ln (e^(M/2) - 1); a higher threshold
    // anywhere in the chunk only lowers the knee's output. The level is taken 1e-4 lower, far more than
    // the rounding of the knee's own arithmetic.
    const auto levelDb = static_cast<double> (threshold) + 2.0 * std::log (std::expm1 (0.5 * fastEnvelope));
    attackLevel = static_cast<float> ((1.0 - 1.0e-4) * fastMath::gainOf (levelDb));
}

void VariMuCompressor::updateTimes (double attackSeconds, double releaseSeconds) noexcept
{
    cachedAttack = attackSeconds;
    cachedRelease = releaseSeconds;

    const auto period = 1.0 / sampleRate;
    attackStep = 1.0 - std::exp (-period / std::max (attackSeconds, shortestAttackSeconds));
    // 0 up to a release of 0.5 s, 0.5 at 0.75 s and 1 from 1 s on, so the second stage fades in
    // with the setting.
    programShare = std::clamp ((releaseSeconds - 0.5) * 2.0, 0.0, 1.0);
    // The release time spans three time constants: at 0.3 s the envelope decays with a constant of
    // 0.1 s and is down to about 5 % after the full time.
    releaseStep = period / (releaseSeconds / 3.0);
    programStep = programShare * period / (0.45 * releaseSeconds / 3.0);
    slowStep = 0.25 * programStep;
}

BRANNOVAL_WITH_FMA_CLONE
float VariMuCompressor::process (float* const* channels, int numChannels, int numSamples, double attackSeconds,
                                 double releaseSeconds, float thresholdStart, float thresholdEnd, float makeupStart,
                                 float makeupEnd, float mixStart, float mixEnd) noexcept
{
    if (attackSeconds != cachedAttack || releaseSeconds != cachedRelease)
        updateTimes (attackSeconds, releaseSeconds);

    if (numSamples < 1)
        return 0.0f;

    auto* const left = channels[0];
    auto* const right = channels[numChannels > 1 ? 1 : 0];
    // The lower end of the ramp makes one attack level valid for the whole chunk.
    const auto lowestThreshold = std::min (thresholdStart, thresholdEnd);
    auto result = 0.0f;

    for (int j = 0; j < numSamples; ++j)
    {
        const auto fraction = static_cast<float> (j + 1) / static_cast<float> (numSamples);

        // A mono signal runs in both lanes, so the louder lane is the one channel.
        const auto heard = detectorFilter.process (lanes::load (lastOutput[0], lastOutput[1]));
        // The floor of 1e-6 is -120 dB and keeps the logarithm finite in silence.
        const auto detected = std::max (static_cast<float> (lanes::largest (lanes::abs (heard))), 1.0e-6f);

        const auto threshold = thresholdStart + (thresholdEnd - thresholdStart) * fraction;

        // With a single-stage release the envelope stays put through the hold.
        auto attackLevelKnown = fastEnvelope == attackLevelEnvelope && lowestThreshold == attackLevelThreshold;

        // Worth its logarithms only while the envelope stands still, as the result then serves the
        // following samples; during a fall it would be stale at once.
        if (! attackLevelKnown && holdCounter >= 1 && programStep == 0.0)
        {
            updateAttackLevel (lowestThreshold);
            attackLevelKnown = true;
        }

        const auto belowAttackLevel = attackLevelKnown && detected < attackLevel;

        if (! belowAttackLevel)
        {
            const auto levelDb = static_cast<float> (fastMath::decibelsOf (static_cast<double> (detected)));
            auto half = (levelDb - threshold) / 2.0f;

            // Soft-plus knee: a level right at the threshold gives half = ln 2, so over is already
            // 1.39 dB. Above 30 the formula equals its input to float precision and is skipped.
            if (half <= 30.0f)
                half = static_cast<float> (ln2 * fastMath::log2 (1.0 + fastMath::exp2 (log2OfE * static_cast<double> (half))));

            const auto over = static_cast<double> (2.0f * half);

            if (over > fastEnvelope)
            {
                fastEnvelope += (over - fastEnvelope) * attackStep;
                holdCounter = holdSamples;
            }
        }

        // The pull towards the slow envelope also acts during the hold; the hold delays just the
        // main release.
        auto fall = (fastEnvelope - slowEnvelope) * programStep;

        if (holdCounter >= 1)
            --holdCounter;
        else
            fall += releaseStep * fastEnvelope;

        fastEnvelope -= fall;
        slowEnvelope += (fastEnvelope - slowEnvelope) * slowStep;
        fastEnvelope = std::max (fastEnvelope, 0.0);
        slowEnvelope = std::max (slowEnvelope, 0.0);

        const auto depth = depthStart + (depthEnd - depthStart) * static_cast<double> (fraction);

        if (fastEnvelope != gainEnvelope || depth != gainDepth)
            updateGainComputer (depth);

        const auto makeup = static_cast<double> (makeupStart + (makeupEnd - makeupStart) * fraction);
        const auto mix = mixStart + (mixEnd - mixStart) * fraction;
        result = std::max (result, static_cast<float> (reductionDb) * mix);

        const auto dry = lanes::load (left[j], right[j]);
        // Only the wet path is limited; the dry signal goes to the mix as it came.
        const auto u = lanes::clamp (dry, -colourInputLimit, colourInputLimit);
        const auto a = (u + lanes::broadcast (0.0126) * u * u * u) * lanes::broadcast (reductionGain);
        const auto y = colourBand.process (a);
        // Squared terms add even harmonics that grow with the reduction, and also an offset, which
        // is why dcBlock has to come after them. The second term squares just the band below 250
        // Hz.
        const auto b = a + lanes::broadcast (0.0016 * reductionDb) * a * a + lanes::broadcast (0.0016 + 0.0025 * reductionDb) * y * y;
        const auto e = topFilter.process (lowRollOff.process (dcBlock.process (b)));

        // One-pole high-pass whose corner rises with the reduction.
        const auto r = StereoFirstOrder::step (e, rumbleCut, rumbleInput, rumbleOutput);

        const auto wet = compressorOutput::saturateLowBand (r, lowBand, lowBandDrive);
        compressorOutput::write (dry, wet, makeup, mix, left, right, j, numChannels, lastOutput);
    }

    return result;
}

} // namespace brannoval
