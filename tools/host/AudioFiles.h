#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace brannoval::host
{

/** Audio read from or written to a file. */
struct AudioClip
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Reads a whole WAV file; fails with a message naming the file when it is missing or unreadable. */
juce::Result readWav (const juce::File& file, AudioClip& clip);

/** Writes the clip as a 32-bit float WAV file, replacing the file. */
juce::Result writeWav (const juce::File& file, const AudioClip& clip);

} // namespace brannoval::host
