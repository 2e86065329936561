/*
 * Synthesises two-channel test signals and measures their level. Fixed seeds drive the random
 * parts, so a signal is the same on every run and results can be compared with stored ones. The
 * noise is shaped first and then scaled by what rmsDb() reads from it, so generator and
 * measurement share one definition of level.
 */
#include "tests/presets/PresetSignals.h"

#include <cmath>

namespace brannoval::test
{
namespace
{
    // Paul Kellet's weighting of seven white-noise filters: within 0.05 dB of -3 dB per octave
    // across the audio band.
    std::vector<float> pinkSequence (int numSamples, juce::int64 seed)
    {
        juce::Random random (seed);
        std::vector<float> samples (static_cast<size_t> (numSamples));
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;

        for (auto& sample : samples)
        {
            const auto white = 2.0 * random.nextDouble() - 1.0;
            b0 = 0.99886 * b0 + white * 0.0555179;
            b1 = 0.99332 * b1 + white * 0.0750759;
            b2 = 0.96900 * b2 + white * 0.1538520;
            b3 = 0.86650 * b3 + white * 0.3104856;
            b4 = 0.55000 * b4 + white * 0.5329522;
            b5 = -0.7616 * b5 - white * 0.0168980;
            sample = static_cast<float> (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362);
            // Set after the sum, so the output uses the previous step's white value; set earlier,
            // it would merge with the current one and change the spectrum.
            b6 = white * 0.115926;
        }

        return samples;
    }
} // namespace

Channels pinkNoise (int numSamples, double levelDb)
{
    Channels channels { pinkSequence (numSamples, 31), pinkSequence (numSamples, 32) };
    // One gain from the joint level of both channels: noise measured at -12 dB and wanted at -18
    // dB is scaled by 10^(-6/20), about 0.5.
    const auto gain = static_cast<float> (std::pow (10.0, (levelDb - rmsDb (channels, 0, static_cast<size_t> (numSamples))) / 20.0));

    for (auto& channel : channels)
        for (auto& sample : channel)
            sample *= gain;

    return channels;
}

Channels drumLoop (int numSamples, double sampleRate)
{
    const auto beat = static_cast<int> (0.25 * sampleRate);
    const auto snareOffset = beat / 2;
    Channels channels (2, std::vector<float> (static_cast<size_t> (numSamples)));

    for (size_t c = 0; c < 2; ++c)
    {
        juce::Random random (41 + static_cast<juce::int64> (c));
        auto kickPhase = 0.0;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto sinceKick = static_cast<double> (i % beat) / sampleRate;
            const auto kickHz = 50.0 + 70.0 * std::exp (-sinceKick / 0.03);
            // The pitch falls from 120 Hz towards 50 Hz, so the phase is summed step by step;
            // multiplying the current frequency by the time would give a wrong pitch.
            kickPhase += juce::MathConstants<double>::twoPi * kickHz / sampleRate;
            const auto kick = 0.6 * std::exp (-sinceKick / 0.06) * std::sin (kickPhase);

            // Adding beat keeps the operand of % from going negative. At 48 kHz, beat is 12000 and
            // the offset 6000, so i = 0 gives 6000, as if a snare had sounded an eighth of a
            // second earlier.
            const auto sinceSnare = static_cast<double> ((i + beat - snareOffset) % beat) / sampleRate;
            const auto snareEnvelope = std::exp (-sinceSnare / 0.03);
            const auto snare = snareEnvelope * (0.25 * (2.0 * random.nextDouble() - 1.0) + 0.12 * std::sin (juce::MathConstants<double>::twoPi * 190.0 * sinceSnare));

            channels[c][static_cast<size_t> (i)] = static_cast<float> (kick + snare);
        }
    }

    return channels;
}

Channels stereoSine (double frequencyHz, double sampleRate, int numSamples, float amplitude)
{
    Channels channels (2, std::vector<float> (static_cast<size_t> (numSamples)));

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < channels[c].size(); ++i)
            channels[c][i] = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * (frequencyHz * static_cast<double> (i) / sampleRate - static_cast<double> (c) / 3.0)));

    return channels;
}

double rmsDb (const Channels& channels, size_t start, size_t count)
{
    auto sum = 0.0;

    for (const auto& channel : channels)
        for (auto i = start; i < start + count; ++i)
            sum += static_cast<double> (channel[i]) * static_cast<double> (channel[i]);

    // The tiny constant makes silence read -300 dB instead of minus infinity. count must be above
    // zero, as the mean divides by it.
    return 10.0 * std::log10 (sum / static_cast<double> (count * channels.size()) + 1.0e-30);
}

} // namespace brannoval::test
