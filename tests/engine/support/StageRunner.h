#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace brannoval::test
{

/** The oversampled rate the stages run at for a 48 kHz host. */
inline constexpr double oversampledRate = 192000.0;

/** Runs a stage over a mono signal in place, in chunks of the given size; collects the value the
    stage returns for each chunk. */
template<typename Stage>
std::vector<float> runInChunks (std::vector<float>& signal, int chunkSize, Stage&& processChunk)
{
    std::vector<float> results;
    const auto numSamples = static_cast<int> (signal.size());

    for (int offset = 0; offset < numSamples; offset += chunkSize)
    {
        float* channels[1] { signal.data() + offset };
        results.push_back (processChunk (channels, std::min (chunkSize, numSamples - offset)));
    }

    return results;
}

/** A square wave of the given amplitude: a steady level, its sign following a sine of the frequency. */
inline std::vector<float> square (double frequencyHz, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> samples (static_cast<size_t> (numSamples));

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin (juce::MathConstants<double>::twoPi * frequencyHz * static_cast<double> (i) / sampleRate) >= 0.0 ? amplitude : -amplitude;

    return samples;
}

/** Concatenation of signals. */
inline std::vector<float> joined (std::vector<float> first, const std::vector<float>& second)
{
    first.insert (first.end(), second.begin(), second.end());
    return first;
}

/** Finds x in [low, high] where an increasing function crosses zero, by bisection. */
inline double solveIncreasing (const std::function<double (double)>& function, double low, double high)
{
    for (int i = 0; i < 200; ++i)
    {
        const auto middle = 0.5 * (low + high);
        (function (middle) < 0.0 ? low : high) = middle;
    }

    return 0.5 * (low + high);
}

} // namespace brannoval::test
