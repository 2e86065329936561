#pragma once

#include "engine/processor/PluginProcessor.h"

#include <vector>

namespace brannoval::test
{

using Channels = std::vector<std::vector<float>>;

/** A processor prepared as a host would prepare it, fed in blocks of a fixed size. */
class ProcessorHarness
{
public:
    explicit ProcessorHarness (double sampleRate = 48000.0, int blockSize = 512, int numInputs = 2, int numOutputs = 2);

    DruskStripAudioProcessor& processor() noexcept { return *instance; }

    /** Sets a parameter in its own units, as a host would (through the normalised value). */
    void set (const juce::String& parameterId, float value);
    float get (const juce::String& parameterId) const;

    /** Every section switch off: only the oversampler and the fixed delays remain. */
    void switchAllSectionsOff();

    void prepare();

    /** Runs the signal through in blocks; channels beyond the input count are ignored. */
    Channels process (const Channels& input);

    /** The same signal on every input channel. */
    Channels process (const std::vector<float>& signal);

    double sampleRate;
    int blockSize;

private:
    std::unique_ptr<DruskStripAudioProcessor> instance;
    int numInputs, numOutputs;
};

} // namespace brannoval::test
