/*
 * Measures how a processor changes the level of a sine and computes what filter formulas predict
 * for the same frequency. A harness is first put into a known state, then one sine runs through it
 * and through a reference, and the ratio of the two fitted amplitudes becomes a level in dB. The
 * analytic functions return dB too, so measured and predicted levels compare directly.
 */
#include "tests/engine/support/BaseRateSupport.h"

#include <cmath>

namespace brannoval::test
{

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
}

void settle (ProcessorHarness& harness, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        harness.set (id, value);

    harness.prepare();
}

ProcessorHarness baseRateHarness (const Settings& settings, double sampleRate, int blockSize)
{
    ProcessorHarness harness (sampleRate, blockSize);
    // Comes before the settings, which may switch a section back on; the other way round it would
    // undo them.
    harness.switchAllSectionsOff();
    settle (harness, settings);
    return harness;
}

// The frequency must lie strictly between 0 and half the sample rate: at 0 the cosine equals the
// constant and the sine vanishes, so a pivot becomes 0. The window must lie inside the samples, as
// nothing checks it.
double amplitudeAt (const std::vector<float>& samples, int start, int count, double frequencyHz, double sampleRate)
{
    // Normal equations of the fit x ≈ c·cos + s·sin + d.
    double m[3][3] {}, v[3] {};

    for (int i = start; i < start + count; ++i)
    {
        // Counted from sample 0, not from the window's start; that only moves weight between sine
        // and cosine and leaves the amplitude alone.
        const auto phase = 2.0 * pi * frequencyHz * static_cast<double> (i) / sampleRate;
        const double basis[3] { std::cos (phase), std::sin (phase), 1.0 };
        const auto x = static_cast<double> (samples[static_cast<size_t> (i)]);

        for (int r = 0; r < 3; ++r)
        {
            v[r] += basis[r] * x;

            for (int c = 0; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
        }
    }

    // Gaussian elimination on the 3 x 3 system.
    for (int p = 0; p < 3; ++p)
    {
        // No row swaps are needed: the matrix is a sum of outer products, so its pivots stay
        // positive while the three basis functions are independent.
        for (int r = p + 1; r < 3; ++r)
        {
            const auto factor = m[r][p] / m[p][p];

            for (int c = p; c < 3; ++c)
                m[r][c] -= factor * m[p][c];

            v[r] -= factor * v[p];
        }
    }

    double solution[3] {};

    for (int r = 2; r >= 0; --r)
    {
        auto sum = v[r];

        for (int c = r + 1; c < 3; ++c)
            sum -= m[r][c] * solution[c];

        solution[r] = sum / m[r][r];
    }

    // Weights of 0.3 and 0.4 give 0.5 at any phase. The third unknown, the constant, is dropped,
    // so an offset does not count as level.
    return std::hypot (solution[0], solution[1]);
}

double toDb (double gain)
{
    // The floor turns a gain of 0 into -600 dB instead of minus infinity.
    return 20.0 * std::log10 (std::max (gain, 1.0e-30));
}

std::vector<float> sineWithPhase (double frequencyHz, double sampleRate, int numSamples, float amplitude, double phase)
{
    std::vector<float> samples (static_cast<size_t> (numSamples));

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float> (std::sin (2.0 * pi * frequencyHz * static_cast<double> (i) / sampleRate + phase));

    return samples;
}

// Both harnesses must run at the same sample rate, since the measured one's rate serves for both.
// Only the first channel is compared.
double relativeLevelDb (ProcessorHarness& measured, ProcessorHarness& reference, double frequencyHz, float amplitude)
{
    // Long enough for the slowest filter under test (a 20 Hz high-pass) to settle.
    const auto numSamples = static_cast<int> (measured.sampleRate * 1.0);
    const auto input = sine (frequencyHz, measured.sampleRate, numSamples, amplitude);
    const auto a = measured.process (input);
    const auto b = reference.process (input);
    const auto start = numSamples / 2;
    return toDb (amplitudeAt (a[0], start, numSamples - start, frequencyHz, measured.sampleRate) / amplitudeAt (b[0], start, numSamples - start, frequencyHz, measured.sampleRate));
}

std::complex<double> biquadResponse (const double (&b)[3], const double (&a)[2], double frequencyHz, double sampleRate)
{
    // One sample of delay on the unit circle. The denominator's leading 1 is implied, so
    // coefficients must come already divided by a0.
    const auto z1 = std::polar (1.0, -2.0 * pi * frequencyHz / sampleRate);
    const auto z2 = z1 * z1;
    return (b[0] + b[1] * z1 + b[2] * z2) / (1.0 + a[0] * z1 + a[1] * z2);
}

namespace analytic
{
    namespace
    {
        // Frequency on the prototype's axis, exactly 1 at the corner; both frequencies must stay
        // below half the sample rate, where the tangent diverges.
        double warped (double frequencyHz, double cornerHz, double sampleRate)
        {
            return std::tan (pi * frequencyHz / sampleRate) / std::tan (pi * cornerHz / sampleRate);
        }
    } // namespace

    double butterworthHighPassDb (double frequencyHz, double cornerHz, double sampleRate)
    {
        // Inverted against the low-pass: at the corner the ratio is 1 and the result -3.01 dB, at
        // a ratio of 10 about -40 dB.
        const auto ratio = 1.0 / warped (frequencyHz, cornerHz, sampleRate);
        return -10.0 * std::log10 (1.0 + std::pow (ratio, 4.0));
    }

    double butterworthLowPassDb (double frequencyHz, double cornerHz, double sampleRate)
    {
        const auto ratio = warped (frequencyHz, cornerHz, sampleRate);
        return -10.0 * std::log10 (1.0 + std::pow (ratio, 4.0));
    }

    double analogueBellDb (double gainDb, double q, double frequencyHz, double centreHz)
    {
        const auto g = std::pow (10.0, gainDb / 20.0);
        const std::complex<double> s (0.0, frequencyHz / centreHz);
        // At the centre s² + 1 cancels and the quotient is g, so the result is gainDb whatever q
        // is.
        return toDb (std::abs ((s * s + s * std::sqrt (g) / q + 1.0) / (s * s + s / (q * std::sqrt (g)) + 1.0)));
    }

    double lowShelfDb (double gainDb, double q, double frequencyHz, double cornerHz, double sampleRate)
    {
        // Divided by 40, so a² is the full linear gain: far below the corner the quotient tends to
        // a², far above it to 1.
        const auto a = std::pow (10.0, gainDb / 40.0);
        const std::complex<double> s (0.0, warped (frequencyHz, cornerHz, sampleRate));
        return toDb (std::abs (a * (s * s + std::sqrt (a) / q * s + a) / (a * s * s + std::sqrt (a) / q * s + 1.0)));
    }

    double highShelfDb (double gainDb, double q, double frequencyHz, double cornerHz, double sampleRate)
    {
        // Mirrors the low shelf: 1 far below the corner and a² far above. At the corner the
        // magnitude is a, half of gainDb.
        const auto a = std::pow (10.0, gainDb / 40.0);
        const std::complex<double> s (0.0, warped (frequencyHz, cornerHz, sampleRate));
        return toDb (std::abs (a * (a * s * s + std::sqrt (a) / q * s + 1.0) / (s * s + std::sqrt (a) / q * s + a)));
    }
} // namespace analytic

} // namespace brannoval::test
