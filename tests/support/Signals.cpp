/*
 * Makes test signals and measures sample runs. The generators return new vectors and the same
 * arguments give the same samples, so runs can be repeated; the measurements only read the samples
 * they are given.
 */
#include "tests/support/Signals.h"

#include <cmath>
#include <complex>

namespace brannoval::test
{

std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> samples (static_cast<size_t> (numSamples));

    // The phase comes from the index each time, so rounding errors don't build up over a long
    // signal.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequencyHz * static_cast<double> (i) / sampleRate));

    return samples;
}

std::vector<float> noise (int numSamples, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> samples (static_cast<size_t> (numSamples));

    // Stretches the generator's 0..1 range to -1..1 before scaling.
    for (auto& sample : samples)
        sample = amplitude * (2.0f * random.nextFloat() - 1.0f);

    return samples;
}

double levelAtDb (const float* samples, int numSamples, double frequencyHz, double sampleRate)
{
    std::complex<double> sum;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequencyHz * static_cast<double> (i) / sampleRate;
        sum += static_cast<double> (samples[i]) * std::complex<double> (std::cos (phase), -std::sin (phase));
    }

    // Over whole cycles a sine of amplitude 0.5 sums to a magnitude of 0.25 per sample; doubling
    // gives 0.5, about -6 dB.
    const auto amplitude = 2.0 * std::abs (sum) / static_cast<double> (numSamples);
    // The floor turns silence into -240 dB instead of the logarithm of zero.
    return 20.0 * std::log10 (std::max (amplitude, 1.0e-12));
}

float largestStep (const float* samples, int numSamples)
{
    auto largest = 0.0f;

    // Starts at the second sample, so a run of one gives 0.
    for (int i = 1; i < numSamples; ++i)
        largest = std::max (largest, std::abs (samples[i] - samples[i - 1]));

    return largest;
}

float peak (const float* samples, int numSamples)
{
    auto largest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        largest = std::max (largest, std::abs (samples[i]));

    return largest;
}

} // namespace brannoval::test
