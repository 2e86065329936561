#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace brannoval::test
{

/** A sine of the given peak amplitude, starting at phase 0. */
std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude);

/** White noise in -amplitude..amplitude from a fixed seed. */
std::vector<float> noise (int numSamples, float amplitude, juce::int64 seed = 1);

/** The level in dB of one frequency, measured with a single-bin DFT over the given samples (take
    whole cycles for an exact reading), relative to a sine of peak amplitude 1. */
double levelAtDb (const float* samples, int numSamples, double frequencyHz, double sampleRate);

/** The largest absolute difference between neighbouring samples. */
float largestStep (const float* samples, int numSamples);

/** The largest absolute sample. */
float peak (const float* samples, int numSamples);

} // namespace brannoval::test
