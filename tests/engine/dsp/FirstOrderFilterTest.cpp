/*
 * Checks the first-order filter's designs by playing a sine through each and comparing the
 * measured gain with a formula worked out independently of the filter. A case picks the design,
 * its setting and a probe frequency; the same case is then run on plain doubles and on a pair of
 * lanes, with the gain taken as the ratio of the output's DFT bin to the input's. A second test
 * follows the smoother's step response in time and checks that clearing it leaves no state behind.
 */
#include "engine/dsp/FirstOrderFilter.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>
#include <type_traits>
#include <utility>

namespace
{

constexpr double twoPi = juce::MathConstants<double>::twoPi;

enum class Design
{
    lowPass,
    highPass,
    smoother,
    poleHighPass
};

struct Case
{
    Design design;
    double setting; // corner in Hz, or the pole
    double sampleRate;
    double probeHz; // a whole number, so that one second holds whole cycles
};

const char* nameOf (Design design)
{
    switch (design)
    {
        case Design::lowPass:
            return "low-pass";
        case Design::highPass:
            return "high-pass";
        case Design::smoother:
            return "smoother";
        case Design::poleHighPass:
            return "pole high-pass";
    }

    return "";
}

// The coefficients type depends on the sample type, which can't be deduced from it, so callers
// must name Sample explicitly.
template<typename Sample>
void designFor (const Case& c, typename brannoval::FirstOrderFilter<Sample>::Coefficients& coefficients)
{
    switch (c.design)
    {
        case Design::lowPass:
            coefficients.setLowPass (c.setting, c.sampleRate);
            break;
        case Design::highPass:
            coefficients.setHighPass (c.setting, c.sampleRate);
            break;
        case Design::smoother:
            coefficients.setSmoother (c.setting, c.sampleRate);
            break;
        case Design::poleHighPass:
            coefficients.setPoleHighPass (c.setting);
            break;
    }
}

/** The magnitude each design should have: the bilinear ones are their analogue prototypes at the
    warped frequency 2 fs tan (w / 2), the others are read off their difference equations. */
double expectedGain (const Case& c)
{
    const auto w = twoPi * c.probeHz / c.sampleRate;
    // Probe over corner, after warping. For the 1500 Hz high-pass probed at 1500 Hz and 48 kHz, w
    // / 2 is 0.0982 and its tangent 0.0985, so the ratio is 1.0032 and the gain 0.7082, slightly
    // above the analogue 0.7071. The pole high-pass has no corner in Hz, so its branch leaves this
    // value unused.
    const auto warpedRatio = 2.0 * c.sampleRate * std::tan (w / 2.0) / (twoPi * c.setting);
    // One sample of delay at the probe frequency, z^-1 on the unit circle.
    const auto delay = std::polar (1.0, -w);

    switch (c.design)
    {
        case Design::lowPass:
            return 1.0 / std::sqrt (1.0 + warpedRatio * warpedRatio);
        case Design::highPass:
            return warpedRatio / std::sqrt (1.0 + warpedRatio * warpedRatio);
        case Design::smoother:
        {
            const auto pole = std::exp (-twoPi * c.setting / c.sampleRate);
            // The response of y = (1 - pole) x + pole y[n-1]. At 0 Hz the delay is 1 and the gain
            // is exactly 1, so a smoother settles on its input.
            return (1.0 - pole) / std::abs (1.0 - pole * delay);
        }
        case Design::poleHighPass:
            return c.setting * std::abs (1.0 - delay) / std::abs (1.0 - c.setting * delay);
    }

    return 0.0;
}

/** Settles on a sine for a second, then takes its gain from one DFT bin over the next second,
    for each of the filter's lanes (one for double). */
template<typename Sample, typename Signal>
void measure (const Case& c, Signal&& input, std::complex<double> (&inputBins)[2], std::complex<double> (&outputBins)[2])
{
    brannoval::FirstOrderFilter<Sample> filter;
    designFor<Sample> (c, filter.coefficients);
    const auto length = static_cast<int> (c.sampleRate);

    // The start-up transient must die out before measuring, or it would leak into the bins. The
    // slowest case, the 5 Hz high-pass, decays by about e^-31 in this second, far below the 1e-6
    // tolerance.
    for (int n = 0; n < length; ++n)
        filter.process (input (n));

    for (int n = 0; n < length; ++n)
    {
        // Carries on from sample length, so the sine reaches the filter without a jump that would
        // start a new transient.
        const auto x = input (length + n);
        const auto y = filter.process (x);
        // Input and output are summed against the same bin, so the input's level and phase cancel
        // in their ratio. Whole cycles in the window keep the negative-frequency half of the sine
        // from adding to the sum.
        const auto bin = std::polar (1.0, -twoPi * c.probeHz * n / c.sampleRate);

        if constexpr (std::is_same_v<Sample, double>)
        {
            inputBins[0] += x * bin;
            // Sums add to what the arrays already hold, so the caller must pass them zeroed. For
            // double only element 0 is filled.
            outputBins[0] += y * bin;
        }
        else
        {
            for (int lane = 0; lane < 2; ++lane)
            {
                inputBins[lane] += x[lane] * bin;
                outputBins[lane] += y[lane] * bin;
            }
        }
    }
}

TEST (FirstOrderFilter, EveryDesignHasItsAnalyticMagnitudeOnOneSignalAndOnAStereoPair)
{
    const Case cases[] {
        { Design::lowPass, 100.0, 48000.0, 100.0 },
        { Design::lowPass, 250.0, 192000.0, 3000.0 },
        { Design::lowPass, 1000.0, 44100.0, 15000.0 },
        { Design::highPass, 5.0, 192000.0, 20.0 },
        { Design::highPass, 1500.0, 48000.0, 1500.0 },
        { Design::highPass, 800.0, 44100.0, 12000.0 },
        { Design::smoother, 8.0, 192000.0, 8.0 },
        { Design::smoother, 7000.0, 192000.0, 20000.0 },
        { Design::poleHighPass, 0.999, 48000.0, 10.0 },
        { Design::poleHighPass, 0.9, 48000.0, 5000.0 },
    };

    for (const auto& c : cases)
    {
        const auto expected = expectedGain (c);
        const auto phaseStep = twoPi * c.probeHz / c.sampleRate;
        const auto where = testing::Message() << nameOf (c.design) << ", setting " << c.setting
                                              << ", rate " << c.sampleRate << ", probe " << c.probeHz << " Hz";

        std::complex<double> monoIn[2] {}, monoOut[2] {};
        measure<double> (
            c, [&] (int n)
            { return std::sin (phaseStep * n); },
            monoIn, monoOut);
        EXPECT_NEAR (std::abs (monoOut[0] / monoIn[0]), expected, 1.0e-6 * expected) << where;

        // Another phase and level in each lane: each lane must be filtered on its own.
        std::complex<double> stereoIn[2] {}, stereoOut[2] {};
        measure<brannoval::Lanes> (
            c, [&] (int n)
            { return brannoval::Lanes { std::sin (phaseStep * n), 0.25 * std::cos (phaseStep * n) }; },
            stereoIn, stereoOut);

        for (int lane = 0; lane < 2; ++lane)
            EXPECT_NEAR (std::abs (stereoOut[lane] / stereoIn[lane]), expected, 1.0e-6 * expected) << where << ", lane " << lane;
    }
}

TEST (FirstOrderFilter, SmootherStepReachesAllButOneOverEInItsTimeConstant)
{
    // y = 1 - e^(-t / tau) after a unit step, sampled after each input: tau = 1 / (2 pi f).
    for (const auto& [frequencyHz, sampleRate] : { std::pair { 8.0, 192000.0 }, std::pair { 7000.0, 192000.0 }, std::pair { 30.0, 48000.0 } })
    {
        brannoval::FirstOrderFilter<double> smoother;
        smoother.setSmoother (frequencyHz, sampleRate);
        // Rounding to whole samples moves the end point away from one time constant: 7000 Hz at
        // 192 kHz gives 4.37, so 4 samples and a level of 0.600 instead of 0.632. The expected
        // value below therefore uses the rounded count.
        const auto samples = static_cast<int> (std::lround (sampleRate / (twoPi * frequencyHz)));
        auto y = 0.0;

        for (int n = 0; n < samples; ++n)
            y = smoother.process (1.0);

        EXPECT_NEAR (y, 1.0 - std::exp (-twoPi * frequencyHz * samples / sampleRate), 1.0e-9) << frequencyHz << " Hz at " << sampleRate;

        smoother.clear();
        // With zero input, anything left of the step response would show up as a non-zero output.
        EXPECT_EQ (smoother.process (0.0), 0.0) << "cleared";
    }
}

} // namespace
