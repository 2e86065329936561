/*
 * Runs test signals through a real processor the way a host does: choose a bus layout, prepare,
 * set parameters, then process block by block. The constructor does the first two steps, so a new
 * harness is ready for signals. Its processor keeps its state between process calls, so successive
 * calls continue one stream until prepare is called again.
 */
#include "tests/support/ProcessorHarness.h"

namespace brannoval::test
{

namespace
{
    // Any count other than 1 gives stereo.
    juce::AudioChannelSet channelSetFor (int numChannels)
    {
        return numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    }
} // namespace

ProcessorHarness::ProcessorHarness (double rate, int block, int inputs, int outputs) :
    sampleRate (rate), blockSize (block), instance (std::make_unique<DruskStripAudioProcessor>()),
    numInputs (inputs), numOutputs (outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSetFor (numInputs));
    layout.outputBuses.add (channelSetFor (numOutputs));
    instance->setBusesLayout (layout);
    // Comes after the layout, so the processor prepares for the channels it will get.
    prepare();
}

void ProcessorHarness::prepare()
{
    // Stores rate and block size in the base class, so its getters agree with the arguments of
    // prepareToPlay.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
}

void ProcessorHarness::set (const juce::String& parameterId, float value)
{
    auto* parameter = instance->apvts.getParameter (parameterId);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float ProcessorHarness::get (const juce::String& parameterId) const
{
    // The raw value is already in the parameter's own units, so it needs no conversion back.
    return instance->apvts.getRawParameterValue (parameterId)->load();
}

void ProcessorHarness::switchAllSectionsOff()
{
    for (auto* id : { "transientOn", "filtersOn", "eqOn", "compressorOn", "tapeOn" })
        set (id, 0.0f);
}

Channels ProcessorHarness::process (const Channels& input)
{
    // The first channel sets the length; the others must be at least as long.
    const auto numSamples = static_cast<int> (input.front().size());
    // Processing is in place, so mono in and stereo out need two channels.
    const auto numBufferChannels = std::max (numInputs, numOutputs);
    Channels output (static_cast<size_t> (numOutputs), std::vector<float> (static_cast<size_t> (numSamples)));
    juce::AudioBuffer<float> buffer (numBufferChannels, blockSize);
    juce::MidiBuffer midi;

    for (int offset = 0; offset < numSamples; offset += blockSize)
    {
        const auto length = std::min (blockSize, numSamples - offset);
        // The last block may be short: 1000 samples in blocks of 512 run as 512 and 488. The final
        // argument keeps the memory already allocated.
        buffer.setSize (numBufferChannels, length, false, false, true);
        // Output channels without an input would otherwise carry the previous block's samples.
        buffer.clear();

        // When the signal has fewer channels than the processor has inputs, its last channel is
        // repeated.
        for (int c = 0; c < numInputs; ++c)
            buffer.copyFrom (c, 0, input[static_cast<size_t> (std::min (c, static_cast<int> (input.size()) - 1))].data() + offset, length);

        instance->processBlock (buffer, midi);

        for (int c = 0; c < numOutputs; ++c)
            std::copy_n (buffer.getReadPointer (c), length, output[static_cast<size_t> (c)].data() + offset);
    }

    return output;
}

Channels ProcessorHarness::process (const std::vector<float>& signal)
{
    return process (Channels (static_cast<size_t> (numInputs), signal));
}

} // namespace brannoval::test
