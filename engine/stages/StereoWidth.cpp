/*
 * Splits a stereo chunk into mid and side, rebuilds the side for the wanted width and adds it back
 * with opposite signs, so that whatever is added to the side cancels in a mono sum. prepare sizes
 * the buffers and designs the filters, then calls clear; it has to run before process, which
 * indexes those buffers unchecked. For a sample, process sends the mid through ambienceSource and
 * the ambience filters and the side through its own, then advances the write index that
 * ambienceSource works from.
 */
#include "engine/stages/StereoWidth.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace brannoval
{

namespace
{
    constexpr double haasDelaySeconds = 0.007;
    constexpr double preDelaySeconds = 0.003;
    constexpr double allpassSeconds[] { 0.0029, 0.0043, 0.0067 };
    constexpr double allpassGain = 0.5;
    constexpr double ambienceHighPassHz = 150.0;
    constexpr double sideHighPassHz = 130.0;
    constexpr double sideTiltHz = 1500.0;
    constexpr double ambienceTiltHz = 800.0;

    constexpr double ambienceDirectShare = 0.4;
    constexpr double ambienceTiltShare = 0.6;
    constexpr double sideDirectShare = 0.3;
    constexpr double sideTiltShare = 0.7;
    // sqrt(10) - 1: the side's highs gain up to 10 dB at full width.
    constexpr double brightGain = 2.1622777;
    constexpr double ambienceGain = 0.56;

    bool allpassRequested()
    {
        return juce::SystemStats::getEnvironmentVariable ("BRANNOVAL_WIDTH", {}).equalsIgnoreCase ("allpass");
    }

    double omegaOf (double frequencyHz, double sampleRate) noexcept
    {
        return juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;
    }

    // Runs two sections in series. They carry their own state from sample to sample, so they come
    // in by reference and must be run exactly once per sample.
    double fourthOrder (std::array<Biquad, 2>& sections, double x) noexcept
    {
        return sections[1].process (sections[0].process (x));
    }
} // namespace

double StereoWidth::AllpassSection::process (double x) noexcept
{
    // The slot still holds what was stored one buffer length ago, so it must be read before the
    // next line overwrites it. Equal feedback and feedforward gains keep the magnitude flat and
    // change only the phase.
    const auto y = static_cast<double> (buffer[position]) - allpassGain * x;
    buffer[position] = static_cast<float> (x + allpassGain * y);
    position = position + 1 == buffer.size() ? 0 : position + 1;
    return y;
}

void StereoWidth::prepare (double rate)
{
    sampleRate = rate;
    // At 44100 Hz, 0.007 s is 308.7 samples: the delay rounds to 309 and the buffer gets 313
    // slots. Both delays stay shorter than the buffer, so ambienceSource needs a single wrap at
    // most.
    midDelay.assign (static_cast<size_t> (std::ceil (haasDelaySeconds * rate)) + 4, 0.0f);
    haasDelay = static_cast<int> (std::lround (haasDelaySeconds * rate));
    preDelay = static_cast<int> (std::lround (preDelaySeconds * rate));

    for (auto& section : ambienceHighPass)
        section.coefficients = BiquadCoefficients::highPass (omegaOf (ambienceHighPassHz, rate));

    for (auto& section : sideHighPass)
        section.coefficients = BiquadCoefficients::highPass (omegaOf (sideHighPassHz, rate));

    sideTilt.setHighPass (sideTiltHz, rate);
    ambienceTilt.setHighPass (ambienceTiltHz, rate);

    for (size_t s = 0; s < allpass.size(); ++s)
        allpass[s].buffer.assign (static_cast<size_t> (std::ceil (allpassSeconds[s] * rate)) + 1, 0.0f);

    allpassMode = allpassRequested();
    // Besides silencing, this returns the write positions to 0: after a change to a lower rate an
    // old position could lie past the end of a shorter buffer.
    clear();
}

void StereoWidth::clear() noexcept
{
    std::fill (midDelay.begin(), midDelay.end(), 0.0f);
    midWriteIndex = 0;

    for (auto& section : allpass)
    {
        std::fill (section.buffer.begin(), section.buffer.end(), 0.0f);
        section.position = 0;
    }

    for (auto* sections : { &ambienceHighPass, &sideHighPass })
        for (auto& section : *sections)
            section.clear();

    sideTilt.clear();
    ambienceTilt.clear();
}

double StereoWidth::ambienceSource (double mid) noexcept
{
    const auto length = static_cast<int> (midDelay.size());
    midDelay[static_cast<size_t> (midWriteIndex)] = static_cast<float> (mid);

    const auto delay = allpassMode ? preDelay : haasDelay;
    const auto readIndex = midWriteIndex >= delay ? midWriteIndex - delay : midWriteIndex - delay + length;
    auto source = static_cast<double> (midDelay[static_cast<size_t> (readIndex)]);

    if (allpassMode)
        for (auto& section : allpass)
            source = section.process (source);

    return source;
}

void StereoWidth::process (float* left, float* right, int numSamples, float widthStart, float widthEnd) noexcept
{
    const auto untouched = widthStart == 1.0f && widthEnd == 1.0f;
    const auto length = static_cast<int> (midDelay.size());

    for (int j = 0; j < numSamples; ++j)
    {
        const auto l = static_cast<double> (left[j]);
        const auto r = static_cast<double> (right[j]);
        const auto mid = (l + r) * 0.5;
        const auto side = (l - r) * 0.5;

        // The filters and delays run whatever the width, so that a change of width never meets a
        // stale state.
        const auto ambienceFiltered = fourthOrder (ambienceHighPass, ambienceSource (mid));
        const auto ambience = ambienceDirectShare * ambienceFiltered + ambienceTiltShare * ambienceTilt.process (ambienceFiltered);
        const auto sideHighs = fourthOrder (sideHighPass, side);
        const auto bright = sideDirectShare * sideHighs + sideTiltShare * sideTilt.process (sideHighs);

        midWriteIndex = midWriteIndex + 1 == length ? 0 : midWriteIndex + 1;

        if (untouched)
            continue;

        // Counting from j + 1 brings the last sample to widthEnd, where the next chunk's glide can
        // start.
        const auto width = widthStart + (widthEnd - widthStart) * static_cast<float> (j + 1) / static_cast<float> (numSamples);
        double newSide;

        if (width <= 1.0f)
        {
            newSide = static_cast<double> (width) * side;
        }
        else
        {
            // extra is full from a width of 1.5. At 1.25 it is 0.5: half the plain side, half the
            // brightened side and 0.28 of the ambience. Towards 1 it falls to 0, which meets the
            // scaling branch without a step.
            const auto extra = std::min (2.0 * (static_cast<double> (width) - 1.0), 1.0);
            newSide = (1.0 - extra) * side + extra * (sideHighs + brightGain * bright) + ambienceGain * extra * ambience;
        }

        left[j] = static_cast<float> (mid + newSide);
        right[j] = static_cast<float> (mid - newSide);
    }
}

} // namespace brannoval
