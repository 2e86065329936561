/*
 * Each benchmark prepares one stage, wraps its process call in a lambda and hands that to
 * runStage, which owns the noise, the chunk loop and the timing. The lambda gets pointers to the
 * current chunk and its index, and the stage overwrites the samples in place. Preparation happens
 * before the timed loop, and a stage's internal state carries on from one iteration to the next.
 */
#include "engine/stages/FetCompressor.h"
#include "engine/stages/TapeBias.h"
#include "engine/stages/TapeModel.h"
#include "engine/stages/VariMuCompressor.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// The oversampled section's stages on their own, at 192 kHz (a 48 kHz host), in chunks of 128
// samples on one second of stereo noise. The counter is the real-time factor of the stage alone.

namespace
{
constexpr double baseRate = 48000.0;
constexpr double oversampledRate = 4.0 * baseRate;
constexpr int chunkSize = 128;
// One second, 192000 samples, is exactly 1500 chunks of 128. The loop always passes a full chunk,
// so this must stay a multiple of chunkSize or the last one would run past the buffers.
constexpr int numSamples = static_cast<int> (oversampledRate);

using ChunkProcess = std::function<void (float* const* channels, int numChunkSamples, int chunkIndex)>;

void runStage (benchmark::State& state, const ChunkProcess& process)
{
    std::vector<float> noise[2];
    juce::Random random (3);

    for (auto& channel : noise)
    {
        channel.resize (static_cast<size_t> (numSamples));

        for (auto& sample : channel)
            sample = 0.5f * (2.0f * random.nextFloat() - 1.0f);
    }

    std::vector<float> work[2] { noise[0], noise[1] };

    for (auto _ : state)
    {
        // Restores the input outside the timing. Without it the second iteration would process the
        // output of the first.
        state.PauseTiming();
        work[0] = noise[0];
        work[1] = noise[1];
        state.ResumeTiming();

        for (int offset = 0, index = 0; offset < numSamples; offset += chunkSize, ++index)
        {
            float* channels[2] { work[0].data() + offset, work[1].data() + offset };
            process (channels, chunkSize, index);
        }

        // Keeps the compiler from dropping work whose result is not otherwise read.
        benchmark::DoNotOptimize (work[0].data());
    }

    // An iteration is one second of audio, so iterations per second is the real-time factor: 50 in
    // one second means 50 times real time.
    state.counters["realTimeFactor"] = benchmark::Counter (static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}

void variMu (benchmark::State& state)
{
    brannoval::VariMuCompressor compressor;
    compressor.prepare (oversampledRate);
    compressor.setDepth (1.0, 1.0);
    runStage (state, [&] (float* const* channels, int n, int)
              { compressor.process (channels, 2, n, 0.001, 0.3, -20.0f, -20.0f, 1.0f, 1.0f, 1.0f, 1.0f); });
}

void fet (benchmark::State& state)
{
    brannoval::FetCompressor compressor;
    compressor.prepare (oversampledRate);
    compressor.setRatio (4.5f, 4.5f);
    runStage (state, [&] (float* const* channels, int n, int)
              { compressor.process (channels, 2, n, 0.0002, 0.3, -20.0f, -20.0f, 1.0f, 1.0f, 1.0f, 1.0f); });
}

// Runs the tape model and then, if isAudible accepts the bias, the bias stage on the same samples.
// When gliding, the first argument of targetFor rises from 0 in steps of 0.015 to 2.985 at chunk
// 796 and returns to 0 at chunk 800; setting these targets is part of the timed work.
void tape (benchmark::State& state, float wowFlutter, bool gliding, float bias)
{
    brannoval::TapeModel model;
    brannoval::TapeBias tapeBias;
    model.prepare (baseRate, oversampledRate);
    tapeBias.prepare (oversampledRate);
    model.setTarget (brannoval::TapeModel::targetFor (2.0f, 20.0f, bias, wowFlutter, 100.0f), true);

    runStage (state, [&] (float* const* channels, int n, int index)
              {
        // A new target every 4 chunks (a 512-sample host block) keeps the voicing gliding.
        if (gliding && index % 4 == 0)
            model.setTarget (brannoval::TapeModel::targetFor (3.0f * static_cast<float> (index % 800) / 800.0f, 60.0f, bias, wowFlutter, 100.0f), false);

        model.process (channels, 2, n, 1.0f, 1.0f);

        if (brannoval::TapeBias::isAudible (bias, bias))
            tapeBias.process (channels, 2, n, 1.0f, 1.0f, bias, bias); });
}

void tapeDefault (benchmark::State& state) { tape (state, 25.0f, false, 0.0f); }
void tapeNoWow (benchmark::State& state) { tape (state, 0.0f, false, 0.0f); }
void tapeGliding (benchmark::State& state) { tape (state, 50.0f, true, -0.3f); }
} // namespace

// UseRealTime makes the rate counter divide by wall-clock time instead of CPU time.
BENCHMARK (variMu)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (1.0);
BENCHMARK (fet)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (1.0);
BENCHMARK (tapeDefault)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (1.0);
BENCHMARK (tapeNoWow)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (1.0);
BENCHMARK (tapeGliding)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (1.0);
