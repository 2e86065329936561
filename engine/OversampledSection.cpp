/*
 * Raises a block to the oversampled rate, runs the tape model on it and brings it back down into
 * the same channels. The compressor's ramps move forward by the block as well.
 */
#include "engine/PluginProcessor.h"

float DruskStripAudioProcessor::processOversampledSection (float* const* channels, int numWorkingChannels, int numSamples)
{
    compressorOnRamp.advance (numSamples);
    compressorMixRamp.advance (numSamples);
    thresholdRamp.advance (numSamples);
    makeupRamp.advance (numSamples);
    compressorModeRamp.advance (numSamples);
    // Read before advance moves the ramp, so the tape model gets the values at both ends of the
    // block.
    const auto tapeOnStart = tapeOnRamp.getCurrentValue();
    const auto tapeOnEnd = tapeOnRamp.advance (numSamples);

    juce::dsp::AudioBlock<float> chunk (channels, static_cast<size_t> (numWorkingChannels), static_cast<size_t> (numSamples));
    auto upsampled = oversampler->processSamplesUp (chunk);

    // With one channel the second pointer stays null.
    float* upsampledChannels[2] {};

    for (size_t c = 0; c < upsampled.getNumChannels(); ++c)
        upsampledChannels[c] = upsampled.getChannelPointer (c);

    tapeModel.process (upsampledChannels, numWorkingChannels, static_cast<int> (upsampled.getNumSamples()), tapeOnStart, tapeOnEnd);

    oversampler->processSamplesDown (chunk);
    return 0.0f;
}

void DruskStripAudioProcessor::updateCompressorRatio (bool jump) noexcept
{
    const auto ratio = juce::jlimit (1.5f, 20.0f, value (brannoval::Param::compressorRatio));
    // Each call closes 35 % of the gap: from 4 toward 8 gives 5.4, then 6.31.
    smoothedRatio = jump ? ratio : smoothedRatio + (ratio - smoothedRatio) * 0.35f;
}

void DruskStripAudioProcessor::clearOversampledSection() noexcept
{
    variMuCompressor.clear();
    fetCompressor.clear();
}
