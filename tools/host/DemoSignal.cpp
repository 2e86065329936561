/*
 * Synthesises a short stereo drum and bass loop from formulas, with no sample files. Times are
 * laid out on a grid of sixteenth steps; drum and bass voices are functions of time in seconds
 * that a shared helper evaluates and adds into one mix. The mix is scaled to a fixed peak at the
 * end, so the voice levels matter only relative to each other. Noise comes from one generator with
 * a fixed seed, which makes the order of the voice calls part of the result.
 */
#include "tools/host/DemoSignal.h"

#include <array>
#include <cmath>

namespace brannoval::host
{

namespace
{
    constexpr double tempoBpm = 174.0;
    constexpr int stepsPerBar = 16;
    constexpr int numBars = 4;
    constexpr float peakGain = 0.5f; // -6 dBFS
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // One bar of sixteenth steps: the two-step kick and the backbeat snare.
    constexpr std::array<bool, stepsPerBar> kickSteps { true, false, false, false, false, false, false, false,
                                                        false, false, true, false, false, false, false, false };
    constexpr std::array<bool, stepsPerBar> snareSteps { false, false, false, false, true, false, false, false,
                                                         false, false, false, false, true, false, false, false };

    // The bass line: one note per half bar, in Hz (E1, E1, G1, D1, E1, E1, C2, B1).
    constexpr std::array<double, 8> bassNotesHz { 41.20, 41.20, 49.00, 36.71, 41.20, 41.20, 65.41, 61.74 };

    /** Adds a mono voice into both channels from a start sample, with a left/right balance. */
    template<typename Voice>
    void addVoice (juce::AudioBuffer<float>& mix, int startSample, double durationSeconds, double sampleRate,
                   float leftGain, float rightGain, Voice&& voice)
    {
        // Cuts the voice at the end of the mix so that it cannot write past the buffer. A start at
        // or beyond the end gives a length of zero or less, and the loop does nothing.
        const auto length = std::min (static_cast<int> (durationSeconds * sampleRate), mix.getNumSamples() - startSample);

        for (int i = 0; i < length; ++i)
        {
            const auto sample = static_cast<float> (voice (static_cast<double> (i) / sampleRate));
            mix.addSample (0, startSample + i, sample * leftGain);
            mix.addSample (1, startSample + i, sample * rightGain);
        }
    }

    void addKick (juce::AudioBuffer<float>& mix, int start, double rate)
    {
        // A sine falling from about 155 Hz to 45 Hz: its phase is the integral of that sweep.
        addVoice (mix, start, 0.4, rate, 1.0f, 1.0f, [] (double t)
                  {
        // The derivative gives a frequency of 45 + 110 * exp(-t / 0.03) Hz: 155 Hz at the start
        // and about 85 Hz after 30 ms.
        const auto phase = twoPi * (45.0 * t + 110.0 * 0.03 * (1.0 - std::exp (-t / 0.03)));
        return std::sin (phase) * std::exp (-t / 0.22); });
    }

    void addSnare (juce::AudioBuffer<float>& mix, int start, double rate, juce::Random& random)
    {
        addVoice (mix, start, 0.25, rate, 0.9f, 0.8f, [&random] (double t)
                  {
        const auto noise = random.nextDouble() * 2.0 - 1.0;
        // Noise gives the rattle and a 185 Hz sine the body. The sine decays faster, so the tail
        // is mostly noise.
        return 0.55 * noise * std::exp (-t / 0.07) + 0.45 * std::sin (twoPi * 185.0 * t) * std::exp (-t / 0.05); });
    }

    void addHat (juce::AudioBuffer<float>& mix, int start, double rate, float level, bool leftSide, juce::Random& random)
    {
        // The difference of successive noise samples leaves mostly the top octaves.
        double previous = 0.0;

        // The quieter side gets 60 percent of the level, which places the hat left or right
        // without silencing either channel.
        addVoice (mix, start, 0.05, rate, leftSide ? level : level * 0.6f, leftSide ? level * 0.6f : level,
                  [&random, &previous] (double t)
                  {
                      const auto noise = random.nextDouble() * 2.0 - 1.0;
                      const auto bright = 0.5 * (noise - previous);
                      // Must follow the subtraction above, or the difference would be zero
                      // throughout.
                      previous = noise;
                      return bright * std::exp (-t / 0.012);
                  });
    }

    void addBassNote (juce::AudioBuffer<float>& mix, int start, double durationSeconds, double frequencyHz, double rate)
    {
        // A saw an octave above a sine sub, through a one-pole low-pass and soft saturation.
        const auto lowPass = 1.0 - std::exp (-twoPi * 400.0 / rate);
        double filtered = 0.0;

        // The lambda is mutable because its own copy of filtered carries the filter state from
        // sample to sample. Each note thus starts from zero.
        addVoice (mix, start, durationSeconds, rate, 0.8f, 0.8f, [=] (double t) mutable
                  {
        const auto sawPhase = std::fmod (2.0 * frequencyHz * t, 1.0);
        filtered += lowPass * ((2.0 * sawPhase - 1.0) - filtered);
        const auto sub = std::sin (twoPi * frequencyHz * t);
        // Fades in over 5 ms and out over the last 20 ms, which avoids clicks at the note's edges.
        const auto envelope = std::min (1.0, t / 0.005) * std::min (1.0, (durationSeconds - t) / 0.02);
        return std::tanh (1.5 * (0.7 * sub + 0.4 * filtered)) * envelope; });
    }
} // namespace

juce::AudioBuffer<float> makeDemoSignal (double sampleRate)
{
    // A beat holds four steps, so at 174 BPM a step lasts about 0.0862 s.
    const auto stepSeconds = 60.0 / tempoBpm / 4.0;
    const auto numSteps = stepsPerBar * numBars;
    // Rounds from the absolute step number, so errors do not add up. At 48000 Hz step 1 starts at
    // sample 4138 and step 2 at 8276, not at a multiple of a rounded step length.
    const auto stepStart = [&] (int step)
    { return static_cast<int> (std::lround (step * stepSeconds * sampleRate)); };

    juce::AudioBuffer<float> mix (2, stepStart (numSteps));
    mix.clear();
    juce::Random random (174);

    for (int step = 0; step < numSteps; ++step)
    {
        const auto inBar = static_cast<size_t> (step % stepsPerBar);

        if (kickSteps[inBar])
            addKick (mix, stepStart (step), sampleRate);

        if (snareSteps[inBar])
            addSnare (mix, stepStart (step), sampleRate, random);

        // Hats fall on every step, louder on even ones, and lean left on the third step of each
        // beat. They share the generator with the snare, so reordering these calls changes the
        // noise.
        addHat (mix, stepStart (step), sampleRate, step % 2 == 0 ? 0.35f : 0.15f, step % 4 == 2, random);
    }

    const auto stepsPerNote = numSteps / static_cast<int> (bassNotesHz.size());

    for (size_t note = 0; note < bassNotesHz.size(); ++note)
    {
        const auto firstStep = static_cast<int> (note) * stepsPerNote;
        // A note spans 8 steps but sounds for 7, leaving a gap of one step before the next.
        addBassNote (mix, stepStart (firstStep), (stepsPerNote - 1) * stepSeconds, bassNotesHz[note], sampleRate);
    }

    const auto peak = mix.getMagnitude (0, mix.getNumSamples());

    // The test avoids dividing by zero for a silent mix. A peak of 2.0 would give a gain of 0.25.
    if (peak > 0.0f)
        mix.applyGain (peakGain / peak);

    return mix;
}

} // namespace brannoval::host
