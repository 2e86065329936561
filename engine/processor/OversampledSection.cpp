// DruskStripAudioProcessor's oversampled section: processOversampledSection, its compressors and auto makeup.
#include "engine/dsp/Decibels.h"
#include "engine/processor/PluginProcessor.h"
#include "engine/processor/ValueTexts.h"

#include <cmath>

using brannoval::decibelsToGainOrZero;
using brannoval::Param;

namespace
{
constexpr double averageReductionSeconds = 1.0;

// The FET's ratio is raised by up to 12.5 % around 4:1.
float raisedFetRatio (float ratio) noexcept
{
    // A bell curve centred on 4: a ratio of 4 becomes 4.5, 2.8 becomes about 2.93, and 8 stays
    // practically 8.
    const auto distance = (ratio - 4.0f) / 1.2f;
    return ratio * (1.0f + 0.125f * std::exp (-distance * distance));
}

// The reduction a compressor typically reaches at a threshold: one entry per 3 dB below 0 dB,
// read with linear interpolation.
float typicalReductionAt (float thresholdDb) noexcept
{
    const auto& table = brannoval::tables::typicalReductionDb;
    const auto last = static_cast<float> (table.size() - 1);
    // -10 dB gives x = 3.33, a third of the way from entry 3 to entry 4. Thresholds above 0 dB
    // read the first entry, those past the table's end the last.
    const auto x = std::clamp (thresholdDb / -3.0f, 0.0f, last);
    // Stops one short of the last entry so that i + 1 stays inside the table; at the very end the
    // fraction is 1 and yields the last entry.
    const auto i = std::min (static_cast<size_t> (std::floor (x)), table.size() - 2);
    return table[i] + (table[i + 1] - table[i]) * (x - static_cast<float> (i));
}
} // namespace

// Works in place on one chunk and returns the compressor's reduction. The ramps advance even when
// their stage is skipped, so they keep time with the audio.
float DruskStripAudioProcessor::processOversampledSection (float* const* channels, int numWorkingChannels, int numSamples)
{
    CompressorChunk ramps {};
    const auto onStart = compressorOnRamp.getCurrentValue();
    const auto onEnd = compressorOnRamp.advance (numSamples);
    // The switch scales the mix, so turning the compressor off fades it out: half on at 80 % mix
    // gives 0.4.
    ramps.mixStart = onStart * compressorMixRamp.getCurrentValue();
    ramps.mixEnd = onEnd * compressorMixRamp.advance (numSamples);
    ramps.thresholdStart = thresholdRamp.getCurrentValue();
    ramps.thresholdEnd = thresholdRamp.advance (numSamples);
    ramps.makeupStart = makeupRamp.getCurrentValue();
    ramps.makeupEnd = makeupRamp.advance (numSamples);
    // Both ends must be zero, so a chunk that fades in or out is still compressed.
    const auto idle = ramps.mixStart <= 0.0f && ramps.mixEnd <= 0.0f;

    // The start takes the auto makeup gain left by the previous chunk, the end the one computed in
    // between. Changing this order would make the gain step at chunk borders.
    ramps.makeupStart *= autoMakeupGain;
    updateAutoMakeup (idle, numSamples, ramps.thresholdEnd);
    ramps.makeupEnd *= autoMakeupGain;

    auto* const* upsampledChannels = oversampler->processUp (channels, numWorkingChannels, numSamples);
    const auto numUpsampled = brannoval::Oversampler::factor * numSamples;

    const auto ratioStart = ratioRamp.getCurrentValue();
    const auto ratioEnd = ratioRamp.advance (numSamples);
    variMuCompressor.setDepth (0.25 * static_cast<double> (ratioStart), 0.25 * static_cast<double> (ratioEnd));
    fetCompressor.setRatio (raisedFetRatio (ratioStart), raisedFetRatio (ratioEnd));

    ramps.modeStart = compressorModeRamp.getCurrentValue();
    ramps.modeEnd = compressorModeRamp.advance (numSamples);
    auto reduction = 0.0f;

    // With cleared compressors and no running character, the next active chunk starts afresh and
    // hands over no old reduction.
    if (idle)
    {
        variMuCompressor.clear();
        fetCompressor.clear();
        runningCharacters = RunningCharacters::none;
    }
    else
    {
        reduction = processCompressors (upsampledChannels, numWorkingChannels, numUpsampled, ramps);
    }

    const auto tapeOnStart = tapeOnRamp.getCurrentValue();
    const auto tapeOnEnd = tapeOnRamp.advance (numSamples);
    tapeModel.process (upsampledChannels, numWorkingChannels, numUpsampled, tapeOnStart, tapeOnEnd);

    const auto biasStart = biasRamp.getCurrentValue();
    const auto biasEnd = biasRamp.advance (numSamples);

    if (brannoval::TapeBias::isAudible (biasStart, biasEnd) && (tapeOnStart > 0.0f || tapeOnEnd > 0.0f))
        tapeBias.process (upsampledChannels, numWorkingChannels, numUpsampled, tapeOnStart, tapeOnEnd, biasStart, biasEnd);

    oversampler->processDown (channels, numWorkingChannels, numSamples);

    // Auto makeup is needed before the compressors run, so it works from the reduction of the
    // chunk before; an idle chunk leaves 0 here.
    lastChunkReduction = reduction;
    return reduction;
}

void DruskStripAudioProcessor::updateAutoMakeup (bool idle, int numSamples, float thresholdEnd) noexcept
{
    // A one-pole average that doesn't depend on chunk length: 480 samples at 48 kHz move it about
    // 1 % of the way. While idle it holds its value.
    if (! idle)
        averageReduction += (lastChunkReduction - averageReduction) * static_cast<float> (1.0 - std::exp (-static_cast<double> (numSamples) / (averageReductionSeconds * sampleRate)));

    // Half the recent reduction, but never more than half of what this threshold typically needs.
    const auto fromAverage = decibelsToGainOrZero (0.5f * averageReduction);
    const auto fromThreshold = decibelsToGainOrZero (0.5f * typicalReductionAt (thresholdEnd));
    // With an average of 8 dB and a typical 6 dB, the candidates are 4 dB and 3 dB, and 3 dB wins.
    autoMakeupGain = std::min (fromAverage, fromThreshold);
}

// Here numSamples counts oversampled samples. The channels are overwritten with the result.
float DruskStripAudioProcessor::processCompressors (float* const* channels, int numWorkingChannels, int numSamples,
                                                    const CompressorChunk& ramps) noexcept
{
    using namespace brannoval;

    const auto attackSeconds = static_cast<double> (tableValueAt (tables::compressorAttackTimesMs, value (Param::compressorAttack))) * 0.001;
    const auto releaseSeconds = static_cast<double> (tableValueAt (tables::compressorReleaseTimesMs, value (Param::compressorRelease))) * 0.001;
    const auto modeStart = ramps.modeStart;
    const auto modeEnd = ramps.modeEnd;

    const auto run = [&] (auto& compressor, float* const* target)
    {
        return compressor.process (target, numWorkingChannels, numSamples, attackSeconds, releaseSeconds,
                                   ramps.thresholdStart, ramps.thresholdEnd, ramps.makeupStart, ramps.makeupEnd,
                                   ramps.mixStart, ramps.mixEnd);
    };

    // With the mode at rest on one side, only that compressor runs; the other is cleared so that
    // it keeps no stale state for a later switch.
    if (modeStart <= 0.0f && modeEnd <= 0.0f)
    {
        fetCompressor.clear();
        runningCharacters = RunningCharacters::variMu;
        return run (variMuCompressor, channels);
    }

    if (modeStart >= 1.0f && modeEnd >= 1.0f)
    {
        variMuCompressor.clear();
        runningCharacters = RunningCharacters::fet;
        return run (fetCompressor, channels);
    }

    // Both characters run while the switch moves, and their outputs are crossfaded. The one coming in
    // starts at the reduction of the one going out; from silence, its attack would pull the level down
    // again after a swell.
    if (runningCharacters == RunningCharacters::variMu)
        fetCompressor.takeOver (variMuCompressor.handover());
    else if (runningCharacters == RunningCharacters::fet)
        variMuCompressor.takeOver (fetCompressor.handover());

    // Set after the handover, so that it happens only in the first chunk of a crossfade; later
    // chunks match neither branch above and both compressors carry on.
    runningCharacters = RunningCharacters::both;

    // The compressors work in place, so the second needs its own copy of the input, taken before
    // the first overwrites it.
    float* copies[2] { crossfadeCopy[0].data(), crossfadeCopy[1].data() };

    for (int c = 0; c < numWorkingChannels; ++c)
        std::copy_n (channels[c], numSamples, copies[c]);

    const auto variMuReduction = run (variMuCompressor, channels);
    const auto fetReduction = run (fetCompressor, copies);

    for (int j = 0; j < numSamples; ++j)
    {
        // Counting from j + 1 lands the last sample exactly on modeEnd: from 0 to 0.5 over four
        // samples the shares are 0.125, 0.25, 0.375 and 0.5.
        const auto share = modeStart + (modeEnd - modeStart) * static_cast<float> (j + 1) / static_cast<float> (numSamples);

        for (int c = 0; c < numWorkingChannels; ++c)
            channels[c][j] += (copies[c][j] - channels[c][j]) * share;
    }

    // Blended as at the chunk's end: 6 dB and 10 dB at a modeEnd of 0.25 report 7 dB.
    return variMuReduction + (fetReduction - variMuReduction) * modeEnd;
}

void DruskStripAudioProcessor::updateCompressorRatio (bool jump) noexcept
{
    const auto ratio = juce::jlimit (1.5f, 20.0f, value (Param::compressorRatio));
    // Without a jump, a call covers 35 % of the remaining distance: from 4 towards 8 it goes to
    // 5.4, then 6.31.
    smoothedRatio = jump ? ratio : smoothedRatio + (ratio - smoothedRatio) * 0.35f;

    // The smoothed ratio moves once per block; the ramp spreads each move over the samples so that
    // the gain computers never step.
    if (jump)
        ratioRamp.jumpTo (smoothedRatio);
    else
        ratioRamp.setTarget (smoothedRatio);
}

void DruskStripAudioProcessor::clearOversampledSection() noexcept
{
    variMuCompressor.clear();
    fetCompressor.clear();
    runningCharacters = RunningCharacters::none;
    lastChunkReduction = 0.0f;
    averageReduction = 0.0f;
    // Unity gain matches the zero average above, so makeup starts neutral.
    autoMakeupGain = 1.0f;
    tapeModel.clear();
    tapeBias.clear();
}
