#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace brannoval::host
{

/** What an offline render produced. */
struct RenderResult
{
    juce::AudioBuffer<float> output;
    int latencySamples = 0;
    double audioSeconds = 0.0;      // audio the plug-in processed, pre-roll excluded
    double processingSeconds = 0.0; // wall-clock time spent in the plug-in for it
};

/** Runs audio through a prepared plug-in in blocks, as a DAW's offline render does: a short pre-roll of
    silence lets parameter changes settle; the output is aligned with the input (the reported latency is
    removed) and runs on for the plug-in's reported tail. */
class Renderer
{
public:
    Renderer (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);

    RenderResult render (const juce::AudioBuffer<float>& input, const std::function<void (double)>& onProgress);

private:
    void processBlock (const juce::AudioBuffer<float>& input, int position, int numSamples);
    void preRoll();
    int tailSamples() const;

    juce::AudioPluginInstance& instance;
    const double sampleRate;
    const int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** Peak and RMS over every channel, in dBFS (minus infinity for silence). */
struct Levels
{
    double peakDb = 0.0;
    double rmsDb = 0.0;
};

Levels measureLevels (const juce::AudioBuffer<float>& audio);

} // namespace brannoval::host
