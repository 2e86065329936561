#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace brannoval::host
{

/** Four bars of drum-and-bass-like material at 174 BPM, synthesised in code: kick, snare, hats
    and a bass line, stereo, peaking at -6 dBFS. The same rate always gives the same samples. */
juce::AudioBuffer<float> makeDemoSignal (double sampleRate);

} // namespace brannoval::host
