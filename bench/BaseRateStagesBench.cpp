/*
 * Builds one processor per stage entry, with that entry's parameters set, and times it against a
 * second processor that has none of them, both fed the same noise. A single benchmark function
 * takes an index into the stage table and runs both processors in every iteration, so the two
 * totals cover equal audio and their difference is the cost of the stage. Only the processBlock
 * calls are timed. Parameters are set before prepareToPlay, and both processors keep their state
 * from one iteration to the next.
 */
#include "engine/processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

// The cost of each base-rate stage: the processor with only that stage working, against the same
// processor with every section off (what remains is the oversampler and the fixed delays). Reported
// as microseconds of processing per second of stereo audio at 48 kHz, block 512.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Two seconds of audio, which is 188 blocks: 187 of 512 samples and a last one of 256.
constexpr int numSamples = 2 * 48000;

using Settings = std::vector<std::pair<const char*, float>>;

struct Stage
{
    const char* name;
    // Applied in order after the section switches are turned off, in the parameters' own units
    // rather than 0 to 1.
    Settings settings;
    // Called before each block: for the stages whose cost depends on moving controls.
    std::function<void (juce::AudioProcessorValueTreeState&, int blockIndex)> move;
};

// Converts the value to the 0 to 1 range that setValueNotifyingHost expects. The id must name an
// existing parameter, because getParameter returns null for an unknown one.
void set (juce::AudioProcessorValueTreeState& state, const char* id, float value)
{
    auto* parameter = state.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

std::unique_ptr<DruskStripAudioProcessor> preparedProcessor (const Settings& settings)
{
    auto processor = std::make_unique<DruskStripAudioProcessor>();

    // The switches go off before the settings are applied, so an entry such as { "eqOn", 1.0f }
    // turns its own section back on. "width" and "limit" are not touched here and keep their
    // defaults unless a stage sets them.
    for (auto* id : { "transientOn", "filtersOn", "eqOn", "compressorOn", "tapeOn" })
        set (processor->apvts, id, 0.0f);

    for (const auto& [id, value] : settings)
        set (processor->apvts, id, value);

    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

const juce::AudioBuffer<float>& stereoNoise()
{
    // Built on the first call and then shared by every run. The fixed seed gives all stages the
    // same samples, between -0.5 and 0.5.
    static const auto buffer = []
    {
        juce::AudioBuffer<float> noise (2, numSamples);
        juce::Random random (3);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                noise.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

        return noise;
    }();

    return buffer;
}

// Seconds to process the two seconds of noise once.
double secondsFor (DruskStripAudioProcessor& processor, const Stage* moving)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    std::chrono::duration<double> total {};

    for (int offset = 0, index = 0; offset < numSamples; offset += blockSize, ++index)
    {
        const auto length = std::min (blockSize, numSamples - offset);
        // Shrinks the block for the short last one without reallocating.
        block.setSize (2, length, false, false, true);

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, stereoNoise(), c, offset, length);

        // Outside the timed part: the parameter write itself is not counted, only what it makes
        // processBlock do.
        if (moving != nullptr && moving->move != nullptr)
            moving->move (processor.apvts, index);

        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (block, midi);
        total += std::chrono::steady_clock::now() - start;
    }

    return total.count();
}

const std::vector<Stage>& stages()
{
    // The order is the benchmark's argument, 0 to 8. In the sweeping entry "lowCut" climbs from
    // 1.0 at block 0 through 4.5 at block 20 to 7.825 at block 39, then jumps back to 1.0.
    static const std::vector<Stage> list {
        { "transientShaper", { { "transientOn", 1.0f }, { "punch", 50.0f }, { "sustain", 30.0f } }, nullptr },
        { "cutFilters", { { "filtersOn", 1.0f }, { "lowCut", 3.0f }, { "highCut", 3.0f } }, nullptr },
        { "cutFiltersSweeping", { { "filtersOn", 1.0f }, { "highCut", 3.0f } }, [] (juce::AudioProcessorValueTreeState& state, int block)
          { set (state, "lowCut", 1.0f + 7.0f * static_cast<float> (block % 40) / 40.0f); } },
        { "eqStatic", { { "eqOn", 1.0f }, { "lowGain", 4.0f }, { "lowMidGain", -3.0f }, { "highMidGain", 5.0f }, { "highShelfGain", 2.0f } }, nullptr },
        { "eqMorphingHighBand", { { "eqOn", 1.0f }, { "highShelfGain", 6.0f }, { "highShape", 0.07f }, { "lowShape", 0.45f }, { "lowGain", 3.0f } }, nullptr },
        { "eqFourDynamicBands", { { "eqOn", 1.0f }, { "lowDynamic", 1.0f }, { "lowDynamicThreshold", -30.0f }, { "lowMidDynamic", 1.0f }, { "lowMidDynamicThreshold", -30.0f }, { "highMidDynamic", 1.0f }, { "highMidDynamicThreshold", -30.0f }, { "highDynamic", 1.0f }, { "highDynamicThreshold", -30.0f } }, nullptr },
        { "stereoWidth", { { "width", 130.0f } }, nullptr },
        { "limiter", { { "limit", -6.0f } }, nullptr },
        { "everyBaseRateStage", { { "transientOn", 1.0f }, { "punch", 50.0f }, { "filtersOn", 1.0f }, { "lowCut", 3.0f }, { "highCut", 3.0f }, { "eqOn", 1.0f }, { "lowGain", 4.0f }, { "highMidGain", 5.0f }, { "highMidDynamic", 1.0f }, { "highMidDynamicThreshold", -30.0f }, { "width", 130.0f }, { "limit", -6.0f } }, nullptr },
    };

    return list;
}

void stageCost (benchmark::State& state)
{
    const auto& stage = stages()[static_cast<size_t> (state.range (0))];
    state.SetLabel (stage.name);

    auto working = preparedProcessor (stage.settings);
    auto idle = preparedProcessor ({});
    auto workingSeconds = 0.0, idleSeconds = 0.0;

    for (auto _ : state)
    {
        const auto seconds = secondsFor (*working, &stage);
        idleSeconds += secondsFor (*idle, nullptr);
        workingSeconds += seconds;
        // Only the working processor's time is reported to the library; the idle run goes into the
        // counters alone.
        state.SetIterationTime (seconds);
    }

    // Each iteration is two seconds of audio. With 10 iterations, 0.06 s working and 0.04 s idle,
    // the stage costs 1.0e6 * 0.02 / 20 = 1000 microseconds per second.
    const auto audioSeconds = static_cast<double> (state.iterations()) * numSamples / sampleRate;
    state.counters["stageMicrosecondsPerSecond"] = 1.0e6 * (workingSeconds - idleSeconds) / audioSeconds;
    state.counters["chainMicrosecondsPerSecond"] = 1.0e6 * workingSeconds / audioSeconds;
    state.counters["idleChainMicrosecondsPerSecond"] = 1.0e6 * idleSeconds / audioSeconds;
}
} // namespace

// The range must match the nine entries of stages(), as the index is used there unchecked.
BENCHMARK (stageCost)->DenseRange (0, 8)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (1.0);
