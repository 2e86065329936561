#pragma once

#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <complex>
#include <initializer_list>
#include <utility>
#include <vector>

namespace brannoval::test
{

using Setting = std::pair<const char*, float>;
using Settings = std::vector<Setting>;

/** A harness in which only the base-rate stages can colour the sound: compressor and tape off
    (the oversampler and the tape's delay stay in the path), every other section off unless the
    settings switch it on, and every glide settled on the given settings. */
ProcessorHarness baseRateHarness (const Settings& settings, double sampleRate = 48000.0, int blockSize = 512);

/** Applies settings and lets every glide land on them (a fresh prepare jumps the ramps). */
void settle (ProcessorHarness& harness, const Settings& settings);

/** The amplitude of one frequency by a least-squares fit of a sine, a cosine and a constant, exact
    for any window length; samples [start, start + count). */
double amplitudeAt (const std::vector<float>& samples, int start, int count, double frequencyHz, double sampleRate);

double toDb (double gain);

/** A sine of peak amplitude A and a starting phase in radians. */
std::vector<float> sineWithPhase (double frequencyHz, double sampleRate, int numSamples, float amplitude, double phase);

/** Runs a sine through two harnesses and returns the level of the first over the second in dB,
    measured on the settled second half. */
double relativeLevelDb (ProcessorHarness& measured, ProcessorHarness& reference, double frequencyHz, float amplitude = 0.01f);

/** Magnitude of a second-order section 1/(1 + a1 z^-1 + a2 z^-2) * (b0 + b1 z^-1 + b2 z^-2). */
std::complex<double> biquadResponse (const double (&b)[3], const double (&a)[2], double frequencyHz, double sampleRate);

// Analytic magnitudes of the filter prototypes, in dB.
namespace analytic
{
    /** The second-order Butterworth high-pass and low-pass by the bilinear transform, warped so that
        the corner lands on cornerHz. */
    double butterworthHighPassDb (double frequencyHz, double cornerHz, double sampleRate);
    double butterworthLowPassDb (double frequencyHz, double cornerHz, double sampleRate);

    /** The analogue bell (s² + s·√G/Q + 1)/(s² + s/(Q√G) + 1) at f/f0. */
    double analogueBellDb (double gainDb, double q, double frequencyHz, double centreHz);

    /** The analogue second-order shelves of the audio EQ cookbook taken through the warped bilinear
        transform, as the cookbook designs them. */
    double lowShelfDb (double gainDb, double q, double frequencyHz, double cornerHz, double sampleRate);
    double highShelfDb (double gainDb, double q, double frequencyHz, double cornerHz, double sampleRate);
} // namespace analytic

} // namespace brannoval::test
