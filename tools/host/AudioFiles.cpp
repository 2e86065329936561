/*
 * Moves whole WAV files between disk and an in-memory clip of float samples with its sample rate.
 * Reading checks the file and its length before it touches the clip, and writing fills a temporary
 * file that replaces the target as the last step. Both report failure through the returned result,
 * with a message fit to show the user.
 */
#include "tools/host/AudioFiles.h"

#include <limits>

namespace brannoval::host
{

namespace
{
    constexpr int floatBitsPerSample = 32;
}

juce::Result readWav (const juce::File& file, AudioClip& clip)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("no such file: " + file.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return juce::Result::fail ("not a readable WAV file: " + file.getFullPathName());

    // The reader's length is 64-bit but an AudioBuffer is sized with int, so this check must come
    // before the cast below.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels < 1)
        return juce::Result::fail ("unsupported WAV file (no channels or too long): " + file.getFullPathName());

    const auto numSamples = static_cast<int> (reader->lengthInSamples);
    // The clip changes from here on, so a failed read leaves it resized without usable samples.
    // Callers must check the result first.
    clip.sampleRate = reader->sampleRate;
    clip.samples.setSize (static_cast<int> (reader->numChannels), numSamples);

    if (! reader->read (&clip.samples, 0, numSamples, 0, true, true))
        return juce::Result::fail ("could not read the samples of " + file.getFullPathName());

    return juce::Result::ok();
}

juce::Result writeWav (const juce::File& file, const AudioClip& clip)
{
    if (! file.getParentDirectory().isDirectory())
        return juce::Result::fail ("no such folder: " + file.getParentDirectory().getFullPathName());

    // A return before the final replacement deletes the temporary file and leaves an existing
    // target as it was.
    juce::TemporaryFile temporary (file);
    juce::WavAudioFormat wav;

    {
        auto stream = temporary.getFile().createOutputStream();

        if (stream == nullptr)
            return juce::Result::fail ("cannot write " + file.getFullPathName());

        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), clip.sampleRate, static_cast<unsigned int> (clip.samples.getNumChannels()),
                                 floatBitsPerSample, {}, 0));

        if (writer == nullptr)
            return juce::Result::fail ("cannot write a WAV file with " + juce::String (clip.samples.getNumChannels()) + " channels at " + juce::String (clip.sampleRate) + " Hz");

        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (clip.samples, 0, clip.samples.getNumSamples()))
            return juce::Result::fail ("could not write the samples to " + file.getFullPathName());
    }

    // The inner scope has ended, so the writer is destroyed and the file finished and closed
    // before it is moved over the target.
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + file.getFullPathName());

    return juce::Result::ok();
}

} // namespace brannoval::host
