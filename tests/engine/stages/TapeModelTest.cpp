/*
 * Measures the tape stage and the bias stage that follows it, at the oversampled rate, with sines
 * and noise as input. Levels and harmonics are read from the end of a long run and compared with
 * filter formulas written out here. Wow and flutter are recovered from the phase of a carrier and
 * fitted to the known modulators. The remaining tests demand exact equality for the dry path and
 * after clear, and close agreement for the voicing glide and for different chunk sizes. A model
 * has to be prepared and given a target before it processes.
 */
#include "engine/stages/TapeBias.h"
#include "engine/stages/TapeModel.h"
#include "tests/engine/support/StageRunner.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>

namespace brannoval
{
/** The voicing a tape model has glided to so far. */
struct TapeModelInspection
{
    // Returns a reference into the tape, so it shows the values of the moment it is read and is
    // valid only as long as the tape lives.
    static const TapeModel::Settings& currentOf (const TapeModel& tape) noexcept { return tape.current; }
};
} // namespace brannoval

namespace brannoval::test
{
namespace
{
    constexpr double fs = oversampledRate;
    constexpr double baseRate = fs / 4.0;
    constexpr double pi = juce::MathConstants<double>::pi;
    using Complex = std::complex<double>;

    // The four voicings (Cassette, 7.5, 15, 30 IPS) as the design lists them.
    struct Voicing
    {
        // The rows below and voicingAt fill these by position, so a change of order here has to be
        // made in all of them. Gains are in dB and frequencies in Hz.
        double emphasisTime, referenceLevel, bumpFrequency, bumpGain, bumpQ, subsonicFrequency, dipFrequency, dipGain,
            bandwidth, transportSpeed, wowAmount, reversibility, shelfFrequency, shelfGain;
    };

    constexpr Voicing voicings[4] {
        { 0.00012, 4, 55, 3, 1.2, 28, 110, -1, 13500, 0.8, 2, 0.62, 10000, 0 },
        { 0.00007, 7, 18, 3, 0.8, 7, 90, -1, 11500, 0.5, 1.4, 0.6, 10000, 0 },
        { 0.00005, 10, 30, 3, 0.9, 10, 180, -0.3, 60000, 1, 1, 0.64, 10000, 0 },
        { 0.000025, 12, 55, 2.9, 0.8, 16, 200, 0, 70000, 2, 0.8, 0.95, 9000, 6.5 },
    };

    // A position between two voicings: frequencies, times and speeds blend geometrically, the rest linearly.
    Voicing voicingAt (double position)
    {
        // Held at 2 so that position 3 uses the last pair with u = 1 and does not read past the
        // table. Position 2.25 gives lower = 2 and u = 0.25.
        const auto lower = std::min (static_cast<int> (position), 2);
        const auto u = position - lower;
        const auto& a = voicings[lower];
        const auto& b = voicings[lower + 1];
        // Works only for values above 0; gains, which can be 0 or negative, therefore take the
        // linear blend. At position 2.25 the bump lies at 30 * (55 / 30)^0.25 = 34.9 Hz.
        const auto geometric = [u] (double from, double to)
        { return from * std::pow (to / from, u); };
        const auto linear = [u] (double from, double to)
        { return from + (to - from) * u; };

        return { geometric (a.emphasisTime, b.emphasisTime), linear (a.referenceLevel, b.referenceLevel),
                 geometric (a.bumpFrequency, b.bumpFrequency), linear (a.bumpGain, b.bumpGain), linear (a.bumpQ, b.bumpQ),
                 geometric (a.subsonicFrequency, b.subsonicFrequency), geometric (a.dipFrequency, b.dipFrequency),
                 linear (a.dipGain, b.dipGain), geometric (a.bandwidth, b.bandwidth), geometric (a.transportSpeed, b.transportSpeed),
                 linear (a.wowAmount, b.wowAmount), linear (a.reversibility, b.reversibility),
                 geometric (a.shelfFrequency, b.shelfFrequency), linear (a.shelfGain, b.shelfGain) };
    }

    // A delay of one sample as a complex factor at this frequency, from which the responses below
    // are built.
    Complex zInverse (double frequencyHz)
    {
        return std::exp (Complex (0.0, -2.0 * pi * frequencyHz / fs));
    }

    Complex biquadResponse (const std::array<double, 5>& c, double frequencyHz)
    {
        // The coefficients are already divided by a0, which is why the denominator starts with a
        // plain 1.
        const auto z1 = zInverse (frequencyHz);
        return (c[0] + c[1] * z1 + c[2] * z1 * z1) / (1.0 + c[3] * z1 + c[4] * z1 * z1);
    }

    // Cookbook designs: {b0, b1, b2, a1, a2}.
    std::array<double, 5> highPass (double f, double alphaDivisor)
    {
        // The divisor stands for 2Q, so 1.414 gives a Q of 0.707. n is 1 / a0 and scales all five
        // coefficients.
        const auto w = 2.0 * pi * f / fs, cosine = std::cos (w), alpha = std::sin (w) / alphaDivisor, n = 1.0 / (1.0 + alpha);
        return { (1 + cosine) / 2 * n, -(1 + cosine) * n, (1 + cosine) / 2 * n, -2 * cosine * n, (1 - alpha) * n };
    }

    std::array<double, 5> lowPass (double f, double alphaDivisor)
    {
        const auto w = 2.0 * pi * f / fs, cosine = std::cos (w), alpha = std::sin (w) / alphaDivisor, n = 1.0 / (1.0 + alpha);
        return { (1 - cosine) / 2 * n, (1 - cosine) * n, (1 - cosine) / 2 * n, -2 * cosine * n, (1 - alpha) * n };
    }

    std::array<double, 5> peak (double f, double gainDb, double alphaDivisor)
    {
        const auto w = 2.0 * pi * f / fs, cosine = std::cos (w), alpha = std::sin (w) / alphaDivisor;
        // dB / 40 gives the square root of the linear gain, because it enters once in the
        // numerator and once, inverted, in the denominator. At 0 dB a is 1, the two are equal and
        // the filter passes everything unchanged, as the dip of the last voicing does.
        const auto a = std::pow (10.0, gainDb / 40.0), n = 1.0 / (1.0 + alpha / a);
        return { (1 + alpha * a) * n, -2 * cosine * n, (1 - alpha * a) * n, -2 * cosine * n, (1 - alpha / a) * n };
    }

    // The playback chain's linear part: low cut, head bump, dip, band limit, treble shelf and the 5 Hz
    // DC block (the pre- and de-emphasis cancel at small signals).
    double playbackResponseDb (const Voicing& v, double f)
    {
        const auto k = 2.0 * fs;
        const auto z1 = zInverse (f);
        const auto g = std::pow (10.0, v.shelfGain / 20.0);
        // The tangent makes up for the frequency warping of the bilinear transform, and the limit
        // of 0.49 fs keeps it away from its pole at half the sample rate. With g = 1 the shelf's
        // numerator and denominator are the same, so voicings without shelf gain are left flat.
        const auto w = std::sqrt (g) * std::tan (pi * std::min (0.49 * fs, v.shelfFrequency) / fs) * k;
        const auto shelf = ((g * k + w) + (w - g * k) * z1) / ((k + w) + (w - k) * z1);
        const auto omega = 2.0 * pi * 5.0;
        // The numerator is 0 at 0 Hz, where z1 is 1, so a constant offset is removed completely.
        const auto dcBlock = (k - k * z1) / ((k + omega) + (omega - k) * z1);

        const auto response = biquadResponse (highPass (v.subsonicFrequency, 1.414), f) * biquadResponse (peak (v.bumpFrequency, v.bumpGain, 2.0 * v.bumpQ), f) * biquadResponse (peak (v.dipFrequency, v.dipGain, 2.8), f) * biquadResponse (lowPass (std::min (0.45 * fs, v.bandwidth), 1.1), f) * shelf * dcBlock;
        return 20.0 * std::log10 (std::abs (response));
    }

    struct TapeSettings
    {
        // Everything but the type is in percent, with bias running from -100 (under) to 100
        // (over). A fractional type lies between two voicings.
        float type = 2.0f, saturation = 0.0f, bias = 0.0f, wowFlutter = 0.0f, mix = 100.0f;
    };

    /** A prepared tape stage with the bias stage after it, as the oversampled section runs them. */
    struct Tape
    {
        // Both stages are prepared before the target is set. The true at the end applies the
        // voicing at once, so that measurements do not begin inside a glide.
        explicit Tape (TapeSettings settings)
        {
            model.prepare (baseRate, fs);
            bias.prepare (fs);
            biasAmount = settings.bias * 0.01f;
            model.setTarget (TapeModel::targetFor (settings.type, settings.saturation, settings.bias * 0.01f,
                                                   settings.wowFlutter, settings.mix),
                             true);
        }

        std::vector<float> process (std::vector<float> signal, float switchAmount = 1.0f)
        {
            // 128 oversampled samples are 32 at the base rate. The bias stage works on the tape's
            // output in the same buffer, and it is skipped when its amount is inaudible or the
            // stage is switched off.
            runInChunks (signal, 128, [&] (float* const* channels, int numSamples)
                         {
            model.process (channels, 1, numSamples, switchAmount, switchAmount);

            if (TapeBias::isAudible (biasAmount, biasAmount) && switchAmount > 0.0f)
                bias.process (channels, 1, numSamples, switchAmount, switchAmount, biasAmount, biasAmount);

            return 0.0f; });
            return signal;
        }

        TapeModel model;
        TapeBias bias;
        float biasAmount = 0.0f;
    };

    // Looks at the end of the signal alone, which leaves the settling of the filters out. The
    // signal has to be at least that many seconds long, or the pointer would fall before its
    // start. Over the default second, each whole-numbered frequency completes full cycles.
    double tailLevelDb (const std::vector<float>& signal, double frequencyHz, double seconds = 1.0)
    {
        const auto length = static_cast<int> (seconds * fs);
        return levelAtDb (signal.data() + signal.size() - static_cast<size_t> (length), length, frequencyHz, fs);
    }

    //==============================================================================
    // At a level far below saturation the tape is its playback chain: each voicing's head bump, low
    // cut and treble follow the analytic response of the designed filters.
    TEST (TapeModel, SmallSignalResponseOfEachVoicingIsItsPlaybackChain)
    {
        constexpr float amplitude = 0.001f; // -60 dBFS
        constexpr double frequencies[] { 20, 30, 55, 100, 200, 1000, 5000, 10000, 16000, 20000 };

        for (const auto position : { 0.0, 1.0, 1.5, 2.0, 2.25, 3.0 })
        {
            const auto voicing = voicingAt (position);
            Tape tape ({ static_cast<float> (position) });
            // Gain at 1 kHz in dB: the level of the last second of 1.5 minus the input's -60 dB.
            const auto referenceDb = tailLevelDb (tape.process (sine (1000.0, fs, static_cast<int> (1.5 * fs), amplitude)), 1000.0) - 20.0 * std::log10 (amplitude);

            // The magnetic stage's small-signal gain is normalised to 1.
            EXPECT_NEAR (referenceDb, playbackResponseDb (voicing, 1000.0), 0.1) << "tape type " << position;

            for (const auto f : frequencies)
            {
                // The same tape serves all the frequencies, so what the previous tone left in its
                // filters has to go first.
                tape.model.clear();
                const auto levelDb = tailLevelDb (tape.process (sine (f, fs, static_cast<int> (1.5 * fs), amplitude)), f) - 20.0 * std::log10 (amplitude);
                // Both sides are taken relative to 1 kHz. An overall gain error drops out, which
                // allows a tighter tolerance than for the absolute level above.
                EXPECT_NEAR (levelDb - referenceDb, playbackResponseDb (voicing, f) - playbackResponseDb (voicing, 1000.0), 0.05)
                    << "tape type " << position << ", " << f << " Hz";
            }
        }
    }

    //==============================================================================

    struct Harmonics
    {
        // The first is the gain from input to output at the fundamental; the other two are
        // relative to the output's fundamental, so they do not depend on the overall level.
        double fundamentalDb, secondDbc, thirdDbc;
    };

    Harmonics harmonicsOf (TapeSettings settings, float amplitude, double frequencyHz = 100.0)
    {
        Tape tape (settings);
        const auto output = tape.process (sine (frequencyHz, fs, static_cast<int> (2.0 * fs), amplitude));
        const auto fundamental = tailLevelDb (output, frequencyHz);
        return { fundamental - 20.0 * std::log10 (amplitude), tailLevelDb (output, 2.0 * frequencyHz) - fundamental,
                 tailLevelDb (output, 3.0 * frequencyHz) - fundamental };
    }

    TEST (TapeModel, ThirdHarmonicGrowsWithSaturationWhileEvenHarmonicsStayLow)
    {
        for (const auto amplitude : { 0.1f, 0.25f })
        {
            // Low enough that the first saturation step passes, after which each step has to add
            // more than 4 dB to the one before.
            auto previousThird = -200.0;

            for (const auto saturation : { 0.0f, 25.0f, 50.0f, 75.0f, 100.0f })
            {
                SCOPED_TRACE (testing::Message() << "amplitude " << amplitude << ", saturation " << saturation << " %");
                const auto harmonics = harmonicsOf ({ 2.0f, saturation }, amplitude);
                EXPECT_GT (harmonics.thirdDbc, previousThird + 4.0);
                EXPECT_LT (harmonics.secondDbc, -60.0);
                previousThird = harmonics.thirdDbc;
            }
        }

        EXPECT_LT (harmonicsOf ({ 2.0f, 0.0f }, 0.1f).thirdDbc, -45.0);
    }

    // Under-bias scales the drive by 1 - 0.5 b, over-bias by 1 - 0.4 b: settings with equal effective drive
    // give the same odd harmonics (the bias stage itself adds only even harmonics and top loss).
    TEST (TapeModel, BiasScalesTheDriveAsUnderOrOverBiasAsks)
    {
        struct Row
        {
            float saturation, bias, equalDriveSaturation;
        };

        // The factor applies to the saturation percentage: 40 * 1.5 = 60 and 50 * 1.25 = 62.5 for
        // under-bias, 100 * 0.6 = 60 and 50 * 0.8 = 40 for over-bias.
        constexpr Row rows[] { { 40, -100, 60 }, { 100, 100, 60 }, { 50, -50, 62.5f }, { 50, 50, 40 } };

        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << "saturation " << row.saturation << " %, bias " << row.bias << " %");
            const auto biased = harmonicsOf ({ 2.0f, row.saturation, row.bias }, 0.25f);
            const auto plain = harmonicsOf ({ 2.0f, row.equalDriveSaturation, 0.0f }, 0.25f);
            EXPECT_NEAR (biased.thirdDbc, plain.thirdDbc, 0.1);
            EXPECT_NEAR (biased.fundamentalDb, plain.fundamentalDb, 0.02);
        }
    }

    //==============================================================================
    // The bias stage alone: under-bias adds 0.14 b (x^2 - mean(x^2)), i.e. a second harmonic of 0.07 b A^2 for a
    // sine of amplitude A, and any bias error mixes in a 7 kHz one-pole low-pass by (0.32 under + 0.2 over).
    TEST (TapeBias, EvenHarmonicAndTopLossFollowTheBiasError)
    {
        struct Row
        {
            float amount, switchAmount;
        };

        constexpr Row rows[] { { -1.0f, 1.0f }, { -0.5f, 1.0f }, { 1.0f, 1.0f }, { 0.3f, 1.0f }, { -1.0f, 0.5f } };

        // Pole of the one-pole low-pass. Its input is scaled by 1 - onePole, which makes the gain
        // 1 at 0 Hz, so the loss leaves low frequencies alone.
        const auto onePole = std::exp (-2.0 * pi * 7000.0 / fs);
        const auto lowPassAt = [&] (double f)
        { return (1.0 - onePole) / (1.0 - onePole * zInverse (f)); };

        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << "bias " << row.amount << ", switch " << row.switchAmount);
            // One signed amount becomes two errors that are never both above 0: -0.5 gives under =
            // 0.5 and over = 0.
            const auto under = std::max (-static_cast<double> (row.amount), 0.0);
            const auto over = std::max (static_cast<double> (row.amount), 0.0);
            const auto loss = 0.32 * under + 0.2 * over;
            const auto t = static_cast<double> (row.switchAmount);

            for (const auto f : { 1000.0, 10000.0 })
            {
                // A new stage for each tone, so that neither the low-pass nor the slow mean
                // remembers the last one.
                TapeBias bias;
                bias.prepare (fs);
                constexpr float amplitude = 0.001f; // small enough that the even term is negligible
                auto tone = sine (f, fs, static_cast<int> (fs), amplitude);
                runInChunks (tone, 128, [&] (float* const* channels, int n)
                             { bias.process (channels, 1, n, row.switchAmount, row.switchAmount, row.amount, row.amount); return 0.0f; });

                // The output is the dry signal plus t * loss times the difference between
                // low-passed and dry. At full under-bias the loss is 0.32, so far above 7 kHz the
                // level tends toward 0.68, about -3.4 dB.
                const auto expected = 20.0 * std::log10 (std::abs (1.0 + t * loss * (lowPassAt (f) - 1.0)));
                EXPECT_NEAR (tailLevelDb (tone, f, 0.5) - 20.0 * std::log10 (amplitude), expected, 0.005) << f << " Hz";
            }

            TapeBias bias;
            bias.prepare (fs);
            constexpr float amplitude = 0.5f;
            constexpr double f = 200.0;
            auto tone = sine (f, fs, static_cast<int> (2.0 * fs), amplitude);
            runInChunks (tone, 128, [&] (float* const* channels, int n)
                         { bias.process (channels, 1, n, row.switchAmount, row.switchAmount, row.amount, row.amount); return 0.0f; });

            const auto second = std::pow (10.0, tailLevelDb (tone, 2.0 * f, 0.5) / 20.0);
            // Squaring a sine of amplitude A gives a mean of A^2 / 2 and a double-frequency part
            // of the same size, hence half of 0.14. Amplitude 0.5 at full under-bias gives 0.07 *
            // 0.25 = 0.0175, and half that with the switch at 0.5.
            const auto expectedSecond = t * 0.07 * under * amplitude * amplitude;

            if (under > 0.0)
                EXPECT_NEAR (second, expectedSecond, 0.02 * expectedSecond);
            else
                EXPECT_LT (second, 1.0e-6);

            // The slow mean of x^2 is removed, so no offset remains.
            auto sum = 0.0;

            // The second half is one second, 200 full cycles of the tone, so the sine itself adds
            // up to nothing and an offset would remain. By then the running mean has settled.
            for (auto i = tone.size() / 2; i < tone.size(); ++i)
                sum += tone[i];

            EXPECT_NEAR (sum / static_cast<double> (tone.size() / 2), 0.0, 1.0e-4);
        }
    }

    //==============================================================================
    // Wow and flutter. The delay is modulated by m(t) = sum of (share x depth / (2 pi rate)) sin(2 pi rate t)
    // for the rates 0.55, 4.3 and 9.7 Hz times the transport speed and the shares 0.45, 0.3 and 0.15, so
    // each modulator deviates the pitch by share x depth; depth = 0.015 w^2 x wowAmount. The random drift,
    // 0.35 depth (1.3 s / speed) / pi times a value that joins random targets with a raised cosine every
    // 1.3 s / speed, starts at 0 and first moves toward the generator's first value.

    // Phase of a carrier over one-period windows, as the delay in samples it stands for (offset removed).
    std::vector<double> demodulatedDelay (const std::vector<float>& output, double carrierHz, int period)
    {
        std::vector<Complex> mixed (output.size());

        // Multiplying by the opposite rotation turns the carrier into a constant whose angle is
        // its phase. A second part appears at twice the carrier frequency.
        for (size_t i = 0; i < output.size(); ++i)
            mixed[i] = static_cast<double> (output[i]) * std::exp (Complex (0.0, -2.0 * pi * carrierHz * static_cast<double> (i) / fs));

        std::vector<double> delay;
        Complex sum;
        auto unwrap = 0.0, previous = 0.0;

        for (size_t j = 0; j < output.size(); ++j)
        {
            // Running sum over one carrier period. The part at twice the carrier goes through two
            // full turns in it and cancels, leaving the phase. Nothing is stored for the first
            // period samples, so entry 0 covers samples 1 to 64.
            sum += mixed[j];

            if (j >= static_cast<size_t> (period))
                sum -= mixed[j - static_cast<size_t> (period)];
            else
                continue;

            auto phase = std::arg (sum);

            if (! delay.empty())
            {
                // arg jumps by a full turn when the phase crosses pi. The turns collected in
                // unwrap join the pieces, which works because the true phase moves by far less
                // than pi from one sample to the next.
                while (phase + unwrap - previous > pi)
                    unwrap -= 2.0 * pi;
                while (phase + unwrap - previous < -pi)
                    unwrap += 2.0 * pi;
            }

            previous = phase + unwrap;
            // A later arrival lowers the phase, hence the minus. A full turn stands for one
            // carrier period, here 64 samples.
            delay.push_back (-previous / (2.0 * pi * carrierHz / fs));
        }

        return delay;
    }

    // Least squares for y = sum c_k x_k with a small dense system.
    std::vector<double> leastSquares (const std::vector<std::vector<double>>& regressors, const std::vector<double>& y)
    {
        const auto n = regressors.size();
        // The normal equations with the right-hand side as an extra column, so that the
        // elimination treats both together. All regressors must be as long as y.
        std::vector<std::vector<double>> a (n, std::vector<double> (n + 1, 0.0));

        for (size_t r = 0; r < n; ++r)
        {
            for (size_t c = 0; c < n; ++c)
                for (size_t i = 0; i < y.size(); ++i)
                    a[r][c] += regressors[r][i] * regressors[c][i];

            for (size_t i = 0; i < y.size(); ++i)
                a[r][n] += regressors[r][i] * y[i];
        }

        for (size_t p = 0; p < n; ++p)
            for (size_t r = p + 1; r < n; ++r)
            {
                // There is no exchange of rows, so the pivots must not be 0. That holds for
                // regressors that are independent of each other, as the matrix of their products
                // is then positive definite; two equal regressors would divide by zero.
                const auto factor = a[r][p] / a[p][p];

                for (size_t c = p; c <= n; ++c)
                    a[r][c] -= factor * a[p][c];
            }

        std::vector<double> solution (n);

        // The test comes before the decrement, so the unsigned index runs from n - 1 down to 0 and
        // stops there. Each unknown needs the ones after it to be solved already.
        for (size_t p = n; p-- > 0;)
        {
            auto sum = a[p][n];

            for (size_t c = p + 1; c < n; ++c)
                sum -= a[p][c] * solution[c];

            solution[p] = sum / a[p][p];
        }

        return solution;
    }

    // The drift's targets, from the 48-bit generator seeded with 31390: bits 16 to 47 of each new state,
    // scaled to -1..1; the drift starts from 0 toward 0.
    std::array<double, 3> driftTargets()
    {
        constexpr std::uint64_t mask48 = (std::uint64_t { 1 } << 48) - 1;
        std::array<double, 3> targets {};
        std::uint64_t state = 31390;

        for (size_t i = 1; i < targets.size(); ++i)
        {
            // The product may overflow 64 bits, but unsigned arithmetic drops only the upper bits,
            // and the mask keeps just the lower 48.
            state = (state * 25214903917ull + 11ull) & mask48;
            targets[i] = 2.0 * static_cast<double> (static_cast<std::uint32_t> (state >> 16)) / 4294967296.0 - 1.0;
        }

        return targets;
    }

    TEST (TapeModel, WowAndFlutterModulateThePitchAtTheThreeRatesAndTheDriftWithTheirShareOfTheDepth)
    {
        struct Row
        {
            float type, wowFlutter;
        };

        constexpr Row rows[] { { 2.0f, 30.0f }, { 0.0f, 30.0f }, { 3.0f, 50.0f } };
        constexpr double rates[3] { 0.55, 4.3, 9.7 }, shares[3] { 0.45, 0.3, 0.15 };
        constexpr double carrierHz = 3000.0;
        constexpr int period = 64; // samples per carrier cycle at 192 kHz
        const auto targets = driftTargets();

        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << "tape type " << row.type << ", wow " << row.wowFlutter << " %");
            const auto& voicing = voicings[static_cast<int> (row.type)];
            const auto w = row.wowFlutter * 0.01;
            // At 30 % on the third voicing this is 0.015 * 0.09 * 1 = 0.00135. As w enters
            // squared, half the setting gives a quarter of the depth.
            const auto depth = 0.015 * w * w * voicing.wowAmount;
            const auto speed = voicing.transportSpeed;
            const auto driftSamples = 1.3 / speed * fs;

            // Three drift periods: from 0 to 0, then toward the generator's first and second values.
            Tape tape ({ row.type, 0.0f, 0.0f, row.wowFlutter });
            // The carrier is kept low at 0.05, and saturation is at 0, so that the magnetic stage
            // hardly disturbs the phase. At speed 1 the three drift periods are 3 * 249600
            // samples.
            const auto output = tape.process (sine (carrierHz, fs, static_cast<int> (3.0 * driftSamples), 0.05f));
            const auto delay = demodulatedDelay (output, carrierHz, period);

            // Fit the three modulators (known rates, starting at phase 0), the drift's raised-cosine join
            // and an offset, after the filters settle.
            const auto first = static_cast<size_t> (0.1 * fs);
            std::vector<std::vector<double>> regressors (5);
            std::vector<double> y;

            for (auto i = first; i < delay.size(); ++i)
            {
                // Entry i of the delay describes the window from i + 1 to i + period, whose middle
                // is i + 32.5. A modulator evaluated at any other point would be fitted with a
                // phase error.
                const auto centreOfWindow = static_cast<double> (i + static_cast<size_t> (period)) - 0.5 * (period - 1);

                for (size_t k = 0; k < 3; ++k)
                    regressors[k].push_back (std::sin (2.0 * pi * rates[k] * speed * centreOfWindow / fs));

                const auto driftPosition = centreOfWindow / driftSamples;
                const auto driftPeriod = std::min (static_cast<size_t> (driftPosition), targets.size() - 1);
                // In period 0 both ends are targets[0], so the drift rests at 0. At position 1.5
                // it is halfway from targets[0] to targets[1], since the cosine is 0 there.
                const auto from = targets[driftPeriod - (driftPeriod > 0 ? 1 : 0)], to = targets[driftPeriod];
                regressors[3].push_back (from + (to - from) * (0.5 - 0.5 * std::cos (pi * (driftPosition - static_cast<double> (driftPeriod)))));
                // A constant column takes up the centre delay and the phase of the filters, which
                // the demodulation cannot tell from an offset.
                regressors[4].push_back (1.0);
                y.push_back (delay[i]);
            }

            const auto fit = leastSquares (regressors, y);

            for (size_t k = 0; k < 3; ++k)
            {
                // For the third voicing at 30 % the slowest modulator should swing the delay by
                // 0.45 * 0.00135 / (2 pi * 0.55) * 192000 = 33.7 samples.
                const auto expectedSamples = shares[k] * depth / (2.0 * pi * rates[k] * speed) * fs;
                EXPECT_NEAR (fit[k], expectedSamples, 0.02 * expectedSamples) << rates[k] << " Hz modulator";
            }

            // In the same row the drift's scale is 0.35 * 0.00135 * 1.3 / pi * 192000 = 37.5
            // samples.
            const auto expectedDriftSamples = 0.35 * depth * (1.3 / speed) / pi * fs;
            EXPECT_NEAR (fit[3], expectedDriftSamples, 0.02 * expectedDriftSamples) << "drift";

            // Nothing else moves the pitch.
            auto residual = 0.0, total = 0.0;

            for (size_t i = 0; i < y.size(); ++i)
            {
                // Starts at the fitted offset, and total is measured from the same offset. The
                // ratio therefore compares just the movement, of which less than 2 % RMS may stay
                // unexplained.
                auto model = fit[4];

                for (size_t k = 0; k < 4; ++k)
                    model += fit[k] * regressors[k][i];

                residual += (y[i] - model) * (y[i] - model);
                total += (y[i] - fit[4]) * (y[i] - fit[4]);
            }

            EXPECT_LT (std::sqrt (residual / total), 0.02);
        }
    }

    //==============================================================================

    TEST (TapeModel, MixZeroOrSwitchedOffLeavesExactlyTheCentreDelay)
    {
        for (const auto rate : { 48000.0, 44100.0 })
        {
            const auto oversampled = 4.0 * rate;
            // Rounded at the base rate and then multiplied by 4, so the delay is a whole number of
            // samples at both rates: 4 * 288 = 1152 at 48 kHz and 4 * 265 = 1060 at 44.1 kHz.
            const auto centre = static_cast<size_t> (4 * std::lround (0.006 * rate));

            for (const auto& setting : { std::pair { 0.0f, 1.0f }, std::pair { 100.0f, 0.0f } })
            {
                const auto mix = setting.first;
                const auto switchAmount = setting.second;
                SCOPED_TRACE (testing::Message() << rate << " Hz, mix " << mix << ", switch " << switchAmount);
                TapeModel tape;
                tape.prepare (rate, oversampled);
                // Saturation and wow are at full, so the slightest leak of the wet signal or of
                // the moving delay breaks the exact comparison below.
                tape.setTarget (TapeModel::targetFor (0.0f, 100.0f, 0.0f, 100.0f, mix), true);

                const auto input = noise (static_cast<int> (oversampled), 0.5f);
                auto output = input;
                runInChunks (output, 128, [&] (float* const* channels, int n)
                             { tape.process (channels, 1, n, switchAmount, switchAmount); return 0.0f; });

                EXPECT_TRUE (std::all_of (output.begin(), output.begin() + static_cast<long> (centre), [] (float x)
                                          { return x == 0.0f; }));
                // The input is compared without its last centre samples, which are still in the
                // delay when the run ends.
                EXPECT_TRUE (std::equal (input.begin(), input.end() - static_cast<long> (centre), output.begin() + static_cast<long> (centre)));
            }
        }
    }

    // The voicing glides in with a 25 ms time constant: a geometric column in equal ratios.
    TEST (TapeModel, VoicingGlidesWithATwentyFiveMillisecondTimeConstant)
    {
        TapeModel tape;
        tape.prepare (baseRate, fs);
        tape.setTarget (TapeModel::targetFor (0.0f, 0.0f, 0.0f, 0.0f, 100.0f), true);
        // The first target is taken at once as the starting point; the false makes this one a
        // glide.
        tape.setTarget (TapeModel::targetFor (2.0f, 100.0f, 0.0f, 0.0f, 100.0f), false);

        auto samplesDone = 0;

        for (const auto seconds : { 0.01, 0.025, 0.05 })
        {
            const auto until = static_cast<int> (seconds * fs);
            // The times count from the start of the glide, so only the samples still missing are
            // processed: 1920, then 2880, then 4800 at 192 kHz. Silence is enough to move the
            // voicing.
            std::vector<float> part (static_cast<size_t> (until - samplesDone));
            runInChunks (part, 128, [&] (float* const* channels, int n)
                         { tape.process (channels, 1, n, 1.0f, 1.0f); return 0.0f; });
            samplesDone = until;

            const auto remaining = std::exp (-seconds / 0.025);
            const auto& now = TapeModelInspection::currentOf (tape);
            // Compared as logarithms because the frequency moves in equal ratios. After 25 ms a
            // share of 0.368 of the way from 55 to 30 Hz remains, which puts the bump at 37.5 Hz.
            EXPECT_NEAR (std::log (now[TapeModel::bumpFrequency] / 30.0), std::log (55.0 / 30.0) * remaining, 0.01 * std::log (55.0 / 30.0) * remaining);
            // The drive moves in equal dB steps from -12 at no saturation to 18 at full; after 25
            // ms it should be near 7 dB.
            EXPECT_NEAR (now[TapeModel::driveDb] - 18.0, (-12.0 - 18.0) * remaining, 0.01 * 30.0 * remaining);
        }
    }

    // The wow delay is taken once per base-rate sample and followed in straight lines between; how
    // the signal is cut into chunks (down to single samples, where every sample takes it afresh) must
    // not show, neither at the chunks' joins nor inside.
    TEST (TapeModel, WowDelayDoesNotDependOnTheChunkSize)
    {
        const auto input = sine (3000.0, fs, static_cast<int> (0.5 * fs), 0.05f);

        const auto render = [&] (int chunkSize)
        {
            // A new tape for each rendering, so that all start with the same modulator phases and
            // the same drift.
            TapeModel tape;
            tape.prepare (baseRate, fs);
            tape.setTarget (TapeModel::targetFor (0.0f, 0.0f, 0.0f, 100.0f, 100.0f), true);
            auto output = input;
            runInChunks (output, chunkSize, [&] (float* const* channels, int n)
                         { tape.process (channels, 1, n, 1.0f, 1.0f); return 0.0f; });
            return output;
        };

        const auto reference = render (128);

        // Chunks of 6 are no multiple of the 4 oversampled samples that make up one base-rate
        // sample, so some of their edges fall inside such a group.
        for (const auto chunkSize : { 1, 6, 32, 100 })
        {
            SCOPED_TRACE (testing::Message() << "chunks of " << chunkSize);
            const auto output = render (chunkSize);
            auto largest = 0.0;

            for (size_t i = 0; i < output.size(); ++i)
                largest = std::max (largest, std::abs (static_cast<double> (output[i]) - static_cast<double> (reference[i])));

            EXPECT_LT (largest, 1.0e-5);
        }
    }

    TEST (TapeModel, ClearRestartsTheDriftAndForgetsANonFiniteSample)
    {
        const TapeSettings settings { 0.0f, 60.0f, 0.0f, 100.0f };
        Tape fresh (settings), used (settings);

        // Three seconds are longer than one drift period of this voicing, 1.3 / 0.8 = 1.625 s, so
        // the generator has moved on and clear has something to take back.
        auto poisoned = noise (static_cast<int> (3.0 * fs), 0.5f);
        poisoned[5000] = std::numeric_limits<float>::infinity();
        used.process (poisoned);
        used.model.clear();

        // Long enough for several drift values.
        const auto input = sine (440.0, fs, static_cast<int> (4.0 * fs), 0.3f);
        // The cleared tape must match a new one exactly. An infinity left in any filter or in the
        // magnetisation, or a drift that went on from where it was, would show here.
        EXPECT_EQ (used.process (input), fresh.process (input));
    }

} // namespace
} // namespace brannoval::test
