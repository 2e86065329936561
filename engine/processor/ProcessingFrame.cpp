// DruskStripAudioProcessor's frame around the sections: prepareToPlay, processBlock, dry mix, meters, resetState.
#include "engine/dsp/Decibels.h"
#include "engine/processor/PluginProcessor.h"

#include <cmath>

using brannoval::decibelsToGainOrZero;
using brannoval::Param;

namespace
{
// Ramp times in seconds, turned into samples at the base rate. On/off switches and mode changes
// take 0.02 s, which is 960 samples at 48 kHz; continuous values glide a little longer.
constexpr double switchSeconds = 0.02;
constexpr double gainSeconds = 0.03;
constexpr double transientFadeSeconds = 0.008;
// The limit parameter also works as the limiter's switch: the test is a strict less-than, so 0 dB
// or -0.05 dB leaves it off and -0.1 dB turns it on.
constexpr float limiterOffAboveDb = -0.05f;

bool isFinite (float sample) noexcept
{
    return std::isfinite (sample);
}
} // namespace

// The block size goes unused because processChain cuts every block into chunks of at most
// maxChunkSize, and the buffers are sized for that instead.
void DruskStripAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    oversampledRate = brannoval::Oversampler::factor * newSampleRate;
    numChannels = getTotalNumOutputChannels() >= 2 ? 2 : 1;

    oversampler = std::make_unique<brannoval::Oversampler>();
    oversampler->prepare (maxChunkSize);

    tapeModel.prepare (sampleRate, oversampledRate);
    setRampLengths();

    // Takes the position directly with the fade fully open, so playback starts in the chosen place
    // instead of with a move.
    transientPost = isOn (Param::transientPosition);
    transientFade.jumpTo (1.0f);

    limiter.prepare (sampleRate);
    variMuCompressor.prepare (oversampledRate);
    fetCompressor.prepare (oversampledRate);
    tapeBias.prepare (oversampledRate);
    stereoWidth.prepare (sampleRate);
    transientShaper.prepare (sampleRate);

    for (size_t b = 0; b < eqBands.size(); ++b)
        eqBands[b].prepare (b, sampleRate);

    colourStage.prepare (sampleRate);

    // On the first call the dry rings are still empty here, so this fills nothing in them; the
    // assign below sizes and zeroes them. The targets jump because no earlier audio needs a glide.
    resetState();
    updateTargets (true);

    // One value serves both the dry rings and the host's report, so the dry signal, the processed
    // signal and the host's compensation stay aligned.
    latency = latencyAt (sampleRate);

    for (auto& ring : dryDelay)
        ring.assign (static_cast<size_t> (latency + 1), 0.0f);

    dryWritePos = 0;
    setLatencySamples (latency);

    // The LV2 client listens to the parameters only once the processor is built, and prepares it then.
    parameterReport.request();
}

// Static, so it gives the latency for a rate without a prepared instance. It counts each part
// whether or not its stage is switched on, so switching one never changes the reported figure.
int DruskStripAudioProcessor::latencyAt (double rate)
{
    // The oversampler's delay is the same whole number of base-rate samples at every rate.
    static const int oversamplerLatency = []
    {
        // Runs once per process, on the first call, by preparing a throwaway oversampler; later
        // calls only add the two terms that depend on the rate.
        brannoval::Oversampler designed;
        designed.prepare (maxChunkSize);
        return static_cast<int> (std::lround (designed.getLatencyInSamples()));
    }();

    return oversamplerLatency + brannoval::TapeModel::centreDelayFor (rate) + brannoval::Limiter::lookaheadFor (rate);
}

// Every ramp counts base-rate samples, even those for the compressor and tape, whose stages are
// prepared at the oversampled rate.
void DruskStripAudioProcessor::setRampLengths()
{
    transientOnRamp.setLength (switchSeconds, sampleRate);
    punchRamp.setLength (gainSeconds, sampleRate);
    sustainRamp.setLength (gainSeconds, sampleRate);
    lowCutFilter.setRampLengths (sampleRate);
    highCutFilter.setRampLengths (sampleRate);
    eqOnRamp.setLength (switchSeconds, sampleRate);

    for (auto& band : eqBands)
        band.setRampLengths (sampleRate);

    compressorOnRamp.setLength (switchSeconds, sampleRate);
    thresholdRamp.setLength (gainSeconds, sampleRate);
    makeupRamp.setLength (gainSeconds, sampleRate);
    compressorModeRamp.setLength (switchSeconds, sampleRate);
    ratioRamp.setLength (gainSeconds, sampleRate);
    biasRamp.setLength (gainSeconds, sampleRate);
    tapeOnRamp.setLength (switchSeconds, sampleRate);
    outputGainRamp.setLength (gainSeconds, sampleRate);
    inputGainRamp.setLength (gainSeconds, sampleRate);
    compressorMixRamp.setLength (gainSeconds, sampleRate);
    transientFade.setLength (transientFadeSeconds, sampleRate);
    widthRamp.setLength (gainSeconds, sampleRate);
    wetRamp.setLength (switchSeconds, sampleRate);
}

void DruskStripAudioProcessor::releaseResources()
{
    compressorGainReduction.store (0.0f, std::memory_order_relaxed);
}

void DruskStripAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processChain (buffer, false);
}

// A host bypass still runs the whole chain, so the dry signal keeps its delay and the stages keep
// their history for the return.
void DruskStripAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processChain (buffer, true);
}

void DruskStripAudioProcessor::processChain (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    juce::ScopedNoDenormals noDenormals;
    parameterReport.blockProcessed();

    // Comes before the check for an oversampler, so a block that arrives before prepareToPlay
    // still leaves with its output channels filled or silenced.
    const auto numWorkingChannels = applyChannelLayout (buffer);

    if (oversampler == nullptr)
        return;

    // The smallest of what the buffer holds, what was prepared and what the layout feeds. As
    // numChannels is at most 2, the result also fits the two-entry chunk and dry arrays.
    const auto numProcessed = std::min ({ buffer.getNumChannels(), numChannels, numWorkingChannels });

    if (numProcessed < 1)
        return;

    hostBypass = hostBypassed;
    updateTargets (false);

    // Read once per block, so all chunks of a block work towards the same position.
    const auto requestedPost = isOn (Param::transientPosition);
    limiterActive = value (Param::limit) < limiterOffAboveDb;

    BlockMeters meters;
    const auto numSamples = buffer.getNumSamples();

    // An empty block still updates the targets and publishes zero peaks and reductions, but the
    // RMS values keep their last reading, as there is nothing to average.
    if (numSamples == 0)
    {
        publishMeters (meters, 0, numProcessed);
        return;
    }

    auto* const* bufferChannels = buffer.getArrayOfWritePointers();

    // A block of 100 samples runs as chunks of 32, 32, 32 and 4. The meters object gathers over
    // all of them and is published once.
    for (int offset = 0; offset < numSamples; offset += maxChunkSize)
    {
        float* chunk[2] {};

        for (int c = 0; c < numProcessed; ++c)
            chunk[c] = bufferChannels[c] + offset;

        processChunk (chunk, numProcessed, std::min (maxChunkSize, numSamples - offset), requestedPost, meters);
    }

    // One bad sample silences the whole block. The reset is needed because a NaN held in a
    // recursive filter or envelope would feed back into every later block.
    if (meters.nonFinite)
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();

        resetState();
    }

    publishMeters (meters, numSamples, numProcessed);
}

// Readies the output channels and returns how many of them carry signal to process.
int DruskStripAudioProcessor::applyChannelLayout (juce::AudioBuffer<float>& buffer) const
{
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();

    // Mono into stereo: the input is copied to the second channel, and both are then processed as
    // a stereo pair.
    if (numInputs == 1 && numOutputs == 2 && buffer.getNumChannels() > 1)
    {
        if (! buffer.hasBeenCleared() && buffer.getNumSamples() > 0)
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

        return 2;
    }

    // Output channels without an input can hold leftover data from the host, so they are silenced.
    if (numInputs < numOutputs && ! buffer.hasBeenCleared())
        for (auto c = numInputs; c < std::min (numOutputs, buffer.getNumChannels()); ++c)
            buffer.clear (c, 0, buffer.getNumSamples());

    return numInputs;
}

// The dry copy is taken before the input gain, so bypassing also removes that gain. The input
// meters read after it, and show the level that enters the chain.
void DruskStripAudioProcessor::processChunk (float* const* channels, int numWorkingChannels, int numSamples,
                                             bool requestedPost, BlockMeters& meters)
{
    float dry[2][maxChunkSize];
    captureDry (channels, numWorkingChannels, numSamples, dry);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = inputGainRamp.getNextValue();

        for (int c = 0; c < numWorkingChannels; ++c)
        {
            auto& x = channels[c][i];
            x *= gain;
            meters.inputSumOfSquares += static_cast<double> (x) * static_cast<double> (x);
            meters.inputPeak = std::max (meters.inputPeak, std::abs (x));
        }
    }

    // Settles transientPost before either test of it below, so the shaper runs once per chunk,
    // before the filters or after the oversampled section.
    placeTransient (requestedPost);

    if (! transientPost)
        processTransient (channels, numWorkingChannels, numSamples);

    lowCutFilter.process (channels, numWorkingChannels, numSamples, sampleRate);
    highCutFilter.process (channels, numWorkingChannels, numSamples, sampleRate);

    processEqSection (channels, numWorkingChannels, numSamples);

    meters.compressorReduction = std::max (meters.compressorReduction,
                                           processOversampledSection (channels, numWorkingChannels, numSamples));

    if (transientPost)
        processTransient (channels, numWorkingChannels, numSamples);

    // The ramp advances in mono too, so the glide keeps time even where there is no width to
    // change.
    const auto widthStart = widthRamp.getCurrentValue();
    const auto widthEnd = widthRamp.advance (numSamples);

    if (numWorkingChannels == 2)
        stereoWidth.process (channels[0], channels[1], numSamples, widthStart, widthEnd);

    const auto ceiling = decibelsToGainOrZero (value (Param::limit));
    // Called even when off, because latencyAt counts the look-ahead at every setting.
    const auto limiterReduction = limiter.process (channels, numWorkingChannels, numSamples, ceiling, limiterActive);

    if (limiterActive)
        meters.limiterReduction = std::max (meters.limiterReduction, limiterReduction);

    // This gain follows the limiter, so the ceiling holds for the level before it.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = outputGainRamp.getNextValue();

        for (int c = 0; c < numWorkingChannels; ++c)
            channels[c][i] *= gain;
    }

    mixWithDry (channels, numWorkingChannels, numSamples, dry, meters);
}

void DruskStripAudioProcessor::captureDry (float* const* channels, int numWorkingChannels, int numSamples,
                                           float (&dry)[2][maxChunkSize])
{
    // With one slot more than the delay, the slot after the write position is the oldest. At a
    // latency of 3 the ring has 4 slots: writing slot 0 reads slot 1, written 3 samples ago. At 0
    // the single slot returns the sample just written.
    const auto ringSize = latency + 1;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto readPos = dryWritePos + 1 == ringSize ? 0 : dryWritePos + 1;

        for (int c = 0; c < numWorkingChannels; ++c)
        {
            auto& ring = dryDelay[static_cast<size_t> (c)];
            ring[static_cast<size_t> (dryWritePos)] = channels[c][i];
            dry[c][i] = ring[static_cast<size_t> (readPos)];
        }

        dryWritePos = readPos;
    }
}

// Called once per chunk; processTransient advances the fade between calls, even while the shaper
// is off, so a move always completes. At 48 kHz the fade down takes 384 samples, or 12 full
// chunks, before the position changes.
void DruskStripAudioProcessor::placeTransient (bool requestedPost)
{
    // The shaper moves only while its effect is faded out, so the move never clicks.
    if (requestedPost != transientPost && transientFade.getTargetValue() > 0.0f)
        transientFade.setTarget (0.0f);

    if (requestedPost != transientPost && transientFade.getTargetValue() <= 0.0f && transientFade.isIdle())
    {
        transientPost = requestedPost;
        transientFade.setTarget (1.0f);
    }

    // Covers a request withdrawn during the fade down: the fade first reaches zero, then opens
    // again in the old position.
    if (requestedPost == transientPost && transientFade.getTargetValue() < 1.0f && transientFade.isIdle())
        transientFade.setTarget (1.0f);
}

void DruskStripAudioProcessor::mixWithDry (float* const* channels, int numWorkingChannels, int numSamples,
                                           const float (&dry)[2][maxChunkSize], BlockMeters& meters)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto wet = wetRamp.getNextValue();

        for (int c = 0; c < numWorkingChannels; ++c)
        {
            const auto d = dry[c][i];
            // At a wet of 0 finite samples give exactly the dry value; dry 0.5, processed 0.1 and
            // wet 0.25 give 0.4. A NaN from the chain survives even a wet of 0, so the check below
            // catches it during bypass too.
            auto out = d + (channels[c][i] - d) * wet;

            if (! isFinite (out))
            {
                out = 0.0f;
                meters.nonFinite = true;
            }

            meters.outputSumOfSquares += static_cast<double> (out) * static_cast<double> (out);
            meters.outputPeak = std::max (meters.outputPeak, std::abs (out));
            channels[c][i] = out;
        }
    }
}

// Reductions are scaled by the wet amount at the block's end, so a full bypass shows none. RMS
// averages over all channels together: 480 stereo samples divide by 960.
void DruskStripAudioProcessor::publishMeters (const BlockMeters& meters, int numSamples, int numWorkingChannels)
{
    const auto wet = wetRamp.getCurrentValue();
    compressorGainReduction.store (meters.compressorReduction * wet, std::memory_order_relaxed);
    limiterGainReduction.store (meters.limiterReduction * wet, std::memory_order_relaxed);
    inputPeak.store (meters.inputPeak, std::memory_order_relaxed);
    outputPeak.store (meters.outputPeak, std::memory_order_relaxed);

    if (numSamples > 0)
    {
        const auto count = static_cast<double> (numSamples) * static_cast<double> (numWorkingChannels);
        inputRms.store (static_cast<float> (std::sqrt (meters.inputSumOfSquares / count)), std::memory_order_relaxed);
        outputRms.store (static_cast<float> (std::sqrt (meters.outputSumOfSquares / count)), std::memory_order_relaxed);
    }
}

void DruskStripAudioProcessor::resetState()
{
    if (oversampler != nullptr)
        oversampler->reset();

    clearOversampledSection();
    stereoWidth.clear();

    // The rings keep their size, and with it the delay. The write position can stay, as a ring of
    // zeros reads the same from anywhere.
    for (auto& ring : dryDelay)
        std::fill (ring.begin(), ring.end(), 0.0f);

    lowCutFilter.clear();
    highCutFilter.clear();
    clearEqSection();
    clearTransientEnvelopes();
    limiter.clear();

    compressorGainReduction.store (0.0f, std::memory_order_relaxed);
    limiterGainReduction.store (0.0f, std::memory_order_relaxed);
    inputRms.store (0.0f, std::memory_order_relaxed);
    outputRms.store (0.0f, std::memory_order_relaxed);

    for (auto& gain : dynamicBandGain)
        gain.store (0.0f, std::memory_order_relaxed);
}
