/*
 * Times the whole processor on ten seconds of stereo noise, once as constructed and once with its
 * sections on and several parameters moving. A settings function configures the parameters before
 * prepareToPlay, then every iteration sends the same noise through the same processor block by
 * block. Copying the input and moving the parameters happen while the timer is paused, so the
 * result covers processBlock alone.
 */
#include "engine/processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numSeconds = 10;

using Settings = std::function<void (juce::AudioProcessorValueTreeState&)>;

void set (juce::AudioProcessorValueTreeState& state, const char* id, float value)
{
    auto* parameter = state.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Leaves every parameter at the value the processor starts with.
void defaults (juce::AudioProcessorValueTreeState&) {}

void everySectionOn (juce::AudioProcessorValueTreeState& state)
{
    for (auto* id : { "transientOn", "filtersOn", "eqOn", "compressorOn", "tapeOn" })
        set (state, id, 1.0f);

    set (state, "punch", 40.0f);
    set (state, "sustain", -20.0f);
    set (state, "lowCut", 3.0f);
    set (state, "highCut", 2.0f);
    set (state, "lowGain", 3.0f);
    set (state, "lowMidGain", -2.0f);
    set (state, "highMidGain", 4.0f);
    set (state, "highShelfGain", 2.0f);

    for (auto* band : { "low", "lowMid", "highMid", "high" })
    {
        // Builds ids such as "lowDynamic". The temporary string lives until the end of the
        // statement, so its pointer is valid throughout the call.
        set (state, (juce::String (band) + "Dynamic").toRawUTF8(), 1.0f);
        set (state, (juce::String (band) + "DynamicThreshold").toRawUTF8(), -18.0f);
    }

    set (state, "compressorThreshold", -20.0f);
    set (state, "tapeSaturation", 60.0f);
    set (state, "tapeBias", -30.0f);
    set (state, "wowFlutter", 50.0f);
    set (state, "width", 130.0f);
    set (state, "limit", -3.0f);
}

// Moves a few knobs every block so that every glide and redesign path runs.
void moveParameters (juce::AudioProcessorValueTreeState& state, int blockIndex)
{
    // Runs from 0 to 0.995 over 200 blocks, about 2.1 seconds, then restarts. At block 100 it is
    // 0.5, which gives "lowCut" 4.5, "compressorThreshold" -20 and "width" 125. These replace the
    // values everySectionOn set for the same ids.
    const auto phase = static_cast<float> (blockIndex % 200) / 200.0f;
    set (state, "lowCut", 1.0f + 7.0f * phase);
    set (state, "highMidFreq", 4.0f * phase);
    set (state, "compressorThreshold", -40.0f * phase);
    set (state, "tapeType", 3.0f * phase);
    set (state, "width", 100.0f + 50.0f * phase);
}

void runProcessor (benchmark::State& benchmarkState, const Settings& settings, bool moving)
{
    DruskStripAudioProcessor processor;
    settings (processor.apvts);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto totalSamples = static_cast<int> (sampleRate) * numSeconds;
    juce::AudioBuffer<float> noise (2, totalSamples);
    juce::Random random (7);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < totalSamples; ++i)
            noise.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : benchmarkState)
    {
        // 480000 samples make 938 blocks, the last of 256 samples. The index restarts with each
        // iteration, and so does the movement.
        for (int offset = 0, index = 0; offset < totalSamples; offset += blockSize, ++index)
        {
            benchmarkState.PauseTiming();
            const auto length = std::min (blockSize, totalSamples - offset);
            block.setSize (2, length, false, false, true);

            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, noise, c, offset, length);

            if (moving)
                moveParameters (processor.apvts, index);

            benchmarkState.ResumeTiming();
            processor.processBlock (block, midi);
        }
    }

    // Three iterations are 30 seconds of audio; if their timed part took 0.5 seconds, the counter
    // shows 60.
    const auto secondsOfAudio = static_cast<double> (numSeconds) * static_cast<double> (benchmarkState.iterations());
    benchmarkState.counters["realTimeFactor"] = benchmark::Counter (secondsOfAudio, benchmark::Counter::kIsRate);
}

void defaultSettings (benchmark::State& state) { runProcessor (state, defaults, false); }
void everySectionOnMoving (benchmark::State& state) { runProcessor (state, everySectionOn, true); }
} // namespace

BENCHMARK (defaultSettings)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (everySectionOnMoving)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);

// Defines main, which runs every benchmark registered in the program. Other benchmark files linked
// with this one must not define it again.
BENCHMARK_MAIN();
