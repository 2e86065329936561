#pragma once

#include "engine/dsp/FirstOrderFilter.h"
#include "engine/dsp/StageFilters.h"
#include "engine/stages/CompressorHandover.h"

namespace brannoval
{

/** The smooth compressor character: a feedback design with a soft-plus knee, a progressive gain
    computer bounded at 40 dB, a 20 ms hold and a release that turns two-stage for long settings,
    and a colour stage whose low cut rises with the reduction. Runs at the oversampled rate. */
class VariMuCompressor
{
public:
    void prepare (double oversampledRate);
    void clear() noexcept;

    /** The reduction being applied and the detector's last input. */
    CompressorHandover handover() const noexcept;

    /** Starts a cleared compressor at another character's reduction: the envelopes are set to where
        this gain computer gives that reduction, the detector hears that character's last output. */
    void takeOver (const CompressorHandover& from) noexcept;

    /** A quarter of the ratio, at the start and the end of the next chunk; it moves linearly across it. */
    void setDepth (double startDepth, double endDepth) noexcept
    {
        depthStart = startDepth;
        depthEnd = endDepth;
    }

    /** Compresses one up-sampled chunk in place; ramped values move linearly across it and reach
        their end values on its last sample. Returns the largest mix-weighted reduction in dB. */
    float process (float* const* channels, int numChannels, int numSamples, double attackSeconds, double releaseSeconds,
                   float thresholdStart, float thresholdEnd, float makeupStart, float makeupEnd,
                   float mixStart, float mixEnd) noexcept;

private:
    void updateTimes (double attackSeconds, double releaseSeconds) noexcept;
    void updateGainComputer (double depth) noexcept;
    void updateAttackLevel (float threshold) noexcept;

    double depthStart = 1.0, depthEnd = 1.0;
    double sampleRate = 192000.0;
    double cachedAttack = -1.0, cachedRelease = -1.0;
    double attackStep = 0.0, releaseStep = 0.0, programStep = 0.0, slowStep = 0.0, programShare = 0.0;
    double fastEnvelope = 0.0, slowEnvelope = 0.0;
    int holdSamples = 0;
    int holdCounter = 0;
    float lastOutput[2] {};
    StereoFirstOrder lowBand;
    StereoBiquad detectorFilter, topFilter;
    StereoFirstOrder lowRollOff, colourBand, dcBlock;
    Lanes rumbleInput {}, rumbleOutput {};

    // The gain computer's output for an envelope and a depth: while the envelope holds, it stays.
    double gainEnvelope = -1.0, gainDepth = 0.0;
    double reductionDb = 0.0, reductionGain = 1.0;
    StereoFirstOrder::Coefficients rumbleCut;

    // Below attackLevel the knee's output stays under the envelope it was found for (at that
    // threshold or any higher one), so a held envelope needs no logarithm of levels that cannot
    // start an attack.
    double attackLevelEnvelope = -1.0;
    float attackLevelThreshold = 0.0f, attackLevel = 0.0f;
};

} // namespace brannoval
