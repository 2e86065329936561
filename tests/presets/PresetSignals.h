#pragma once

#include "tests/support/ProcessorHarness.h"

namespace brannoval::test
{

/** Stereo pink noise (a different sequence per channel from fixed seeds) at the given RMS level. */
Channels pinkNoise (int numSamples, double levelDb);

/** A drum loop that repeats every quarter second, the same on both channels but for the snare's
    noise: a decaying low sine with a falling pitch as the kick, a noise burst over a short tone as
    the snare an eighth of a second later. */
Channels drumLoop (int numSamples, double sampleRate);

/** A sine of the given peak amplitude, the right channel a third of a cycle behind the left, so that
    the width stage has a side signal to work on. */
Channels stereoSine (double frequencyHz, double sampleRate, int numSamples, float amplitude);

/** RMS level in dB over both channels, samples [start, start + count). */
double rmsDb (const Channels& channels, size_t start, size_t count);

} // namespace brannoval::test
