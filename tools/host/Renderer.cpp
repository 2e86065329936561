/*
 * Drives the plug-in block by block over the input, its tail and the latency, and collects the
 * output shifted back by that latency. The silent pre-roll and the render both go through
 * processBlock and its shared buffer, which holds the input before the plug-in runs and the output
 * after it. The plug-in is not reset in between, and must already be prepared for this rate and
 * block size. measureLevels stands apart and works on any finished buffer.
 */
#include "tools/host/Renderer.h"

#include <cmath>
#include <limits>

namespace brannoval::host
{

namespace
{
    constexpr double preRollSeconds = 0.2;
    // A tail beyond this (or an infinite one) is treated as this long.
    constexpr double longestTailSeconds = 10.0;

    double toDecibels (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
    }
} // namespace

Renderer::Renderer (juce::AudioPluginInstance& instanceIn, double sampleRateIn, int blockSizeIn) :
    instance (instanceIn), sampleRate (sampleRateIn), blockSize (blockSizeIn),
    buffer (std::max (instanceIn.getTotalNumInputChannels(), instanceIn.getTotalNumOutputChannels()), blockSizeIn)
{
}

RenderResult Renderer::render (const juce::AudioBuffer<float>& input, const std::function<void (double)>& onProgress)
{
    preRoll();

    RenderResult result;
    // Read after the pre-roll, because some plug-ins report their latency from the first processed
    // block.
    result.latencySamples = instance.getLatencySamples();

    const auto outputLength = input.getNumSamples() + tailSamples();
    const auto totalLength = outputLength + result.latencySamples;
    result.output.setSize (instance.getTotalNumOutputChannels(), outputLength);
    result.output.clear();

    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    for (int position = 0; position < totalLength; position += blockSize)
    {
        const auto numSamples = std::min (blockSize, totalLength - position);
        processBlock (input, position, numSamples);

        // Output sample k answers input sample k - latency.
        const auto firstOut = std::max (position, result.latencySamples);
        const auto endOut = position + numSamples;

        // With 1000 input samples, no tail, a latency of 100 and blocks of 512, the first block
        // puts buffer samples 100 to 511 at output 0, and the last, 76 long, ends the output at
        // 1000. A block wholly within the latency copies nothing.
        for (int channel = 0; channel < result.output.getNumChannels() && firstOut < endOut; ++channel)
            result.output.copyFrom (channel, firstOut - result.latencySamples, buffer, channel, firstOut - position,
                                    endOut - firstOut);

        if (onProgress)
            onProgress (static_cast<double> (position + numSamples) / totalLength);
    }

    result.processingSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    result.audioSeconds = totalLength / sampleRate;
    return result;
}

void Renderer::processBlock (const juce::AudioBuffer<float>& input, int position, int numSamples)
{
    // The final true keeps the allocation when a shorter last block shrinks the buffer. Clearing
    // removes the previous output, which the plug-in would otherwise take as input.
    buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
    buffer.clear();

    // Past the end of the input this is 0: 1000 samples at position 1024 give -24, which is
    // clamped, and the block stays silent.
    const auto numFromInput = std::clamp (input.getNumSamples() - position, 0, numSamples);
    const auto numSourceChannels = input.getNumChannels();

    // A mono source feeds every input channel; otherwise channels pair up one to one.
    for (int channel = 0; channel < instance.getTotalNumInputChannels() && numFromInput > 0; ++channel)
        if (numSourceChannels == 1 || channel < numSourceChannels)
            buffer.copyFrom (channel, 0, input, std::min (channel, numSourceChannels - 1), position, numFromInput);

    midi.clear();
    instance.processBlock (buffer, midi);
}

void Renderer::preRoll()
{
    const juce::AudioBuffer<float> silence;
    const auto length = static_cast<int> (std::lround (preRollSeconds * sampleRate));

    for (int position = 0; position < length; position += blockSize)
        processBlock (silence, position, std::min (blockSize, length - position));
}

int Renderer::tailSamples() const
{
    const auto seconds = instance.getTailLengthSeconds();
    // NaN and infinity take the longest tail, and negative values become 0.
    const auto bounded = std::isfinite (seconds) ? std::clamp (seconds, 0.0, longestTailSeconds) : longestTailSeconds;
    return static_cast<int> (std::lround (bounded * sampleRate));
}

Levels measureLevels (const juce::AudioBuffer<float>& audio)
{
    double peak = 0.0;
    double sumOfSquares = 0.0;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            peak = std::max (peak, std::abs (static_cast<double> (samples[i])));
            sumOfSquares += static_cast<double> (samples[i]) * samples[i];
        }
    }

    const auto count = static_cast<double> (audio.getNumChannels()) * audio.getNumSamples();
    // An empty buffer would divide 0 by 0, so it counts as silence. With one channel at a constant
    // 1.0 and a silent second one, the peak is 0 dB and the RMS about -3 dB.
    return { toDecibels (peak), toDecibels (count > 0.0 ? std::sqrt (sumOfSquares / count) : 0.0) };
}

} // namespace brannoval::host
