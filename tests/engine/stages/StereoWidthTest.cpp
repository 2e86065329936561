#include "engine/stages/StereoWidth.h"
#include "tests/engine/support/BaseRateSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>

namespace
{
using namespace brannoval::test;
using Complex = std::complex<double>;

constexpr double rate = 48000.0;
constexpr double pi = juce::MathConstants<double>::pi;

// The Butterworth high-pass through the warped bilinear transform, complex.
Complex butterworthHighPass (double frequencyHz, double cornerHz)
{
    const Complex s (0.0, std::tan (pi * frequencyHz / rate) / std::tan (pi * cornerHz / rate));
    return s * s / (s * s + std::sqrt (2.0) * s + 1.0);
}

// The first-order high-pass s / (s + ωc) by the bilinear transform without prewarping.
Complex firstOrderHighPass (double frequencyHz, double cornerHz)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * frequencyHz / rate);
    const auto k = 2.0 * rate;
    const auto omega = 2.0 * pi * cornerHz;
    return k * (1.0 - z1) / ((k + omega) + (omega - k) * z1);
}

// What the full width (150 %) adds: the side's highs above a fourth-order 130 Hz high-pass,
// brightened by up to 10 dB, and 0.56 × an ambience made from the mid, high-passed at 150 Hz.
Complex widenedSide (double f)
{
    const auto highs = std::pow (butterworthHighPass (f, 130.0), 2);
    return highs * (1.0 + 2.1622777 * (0.3 + 0.7 * firstOrderHighPass (f, 1500.0)));
}

double ambienceMagnitude (double f)
{
    return 0.56 * std::norm (butterworthHighPass (f, 150.0)) * std::abs (0.4 + 0.6 * firstOrderHighPass (f, 800.0));
}

struct MidSide
{
    std::vector<float> mid, side;
};

MidSide midSideOf (const Channels& channels, size_t from)
{
    MidSide result;

    for (auto i = from; i < channels[0].size(); ++i)
    {
        result.mid.push_back (0.5f * (channels[0][i] + channels[1][i]));
        result.side.push_back (0.5f * (channels[0][i] - channels[1][i]));
    }

    return result;
}

class ScopedWidthVariable
{
public:
    explicit ScopedWidthVariable (const char* value)
    {
        if (value != nullptr)
            ::setenv ("BRANNOVAL_WIDTH", value, 1);
        else
            ::unsetenv ("BRANNOVAL_WIDTH");
    }

    ~ScopedWidthVariable() { ::unsetenv ("BRANNOVAL_WIDTH"); }
};

TEST (StereoWidth, AtExactlyFullWidthTheStageLeavesEverySampleAlone)
{
    brannoval::StereoWidth width;
    width.prepare (rate);
    auto left = noise (4096, 0.9f, 3);
    auto right = noise (4096, 0.9f, 4);
    const auto originalLeft = left, originalRight = right;

    for (int offset = 0; offset < 4096; offset += 32)
        width.process (left.data() + offset, right.data() + offset, 32, 1.0f, 1.0f);

    EXPECT_EQ (left, originalLeft);
    EXPECT_EQ (right, originalRight);
}

TEST (StereoWidth, BelowFullWidthTheSideIsScaledDownToMono)
{
    const Channels input { noise (24000, 0.5f, 5), noise (24000, 0.5f, 6) };
    auto reference = baseRateHarness ({});
    const auto expected = midSideOf (reference.process (input), 0);

    for (const auto percent : { 0.0f, 50.0f, 80.0f })
    {
        auto narrowed = baseRateHarness ({ { "width", percent } });
        const auto output = narrowed.process (input);
        const auto measured = midSideOf (output, 0);

        for (size_t i = 0; i < measured.mid.size(); i += 7)
        {
            ASSERT_NEAR (measured.mid[i], expected.mid[i], 1.0e-6f) << percent << "% at " << i;
            ASSERT_NEAR (measured.side[i], 0.01f * percent * expected.side[i], 1.0e-6f) << percent << "% at " << i;
        }
    }
}

TEST (StereoWidth, AboveFullWidthTheSideGainsHighsAndTheMidLendsAmbience)
{
    // A side-only sine (L = -R) shows the widened side, a mono sine (L = R) the ambience, which
    // appears with opposite signs in the two channels. At 125 % half of the plain side remains.
    struct Case
    {
        float percent;
        double frequencyHz;
        bool sideOnly;
    };

    const Case cases[] {
        { 150.0f, 50.0f, true },
        { 150.0f, 130.0f, true },
        { 150.0f, 1000.0f, true },
        { 150.0f, 10000.0f, true },
        { 125.0f, 60.0f, true },
        { 125.0f, 3000.0f, true },
        { 150.0f, 100.0f, false },
        { 150.0f, 300.0f, false },
        { 150.0f, 2000.0f, false },
        { 125.0f, 1000.0f, false },
    };

    for (const auto& c : cases)
    {
        auto widened = baseRateHarness ({ { "width", c.percent } });
        const auto tone = sine (c.frequencyHz, rate, 48000, 0.25f);
        auto other = tone;

        if (c.sideOnly)
            for (auto& x : other)
                x = -x;

        const auto measured = midSideOf (widened.process (Channels { tone, other }), 24000);
        const auto extra = std::min (2.0 * (c.percent / 100.0 - 1.0), 1.0);
        const auto expected = c.sideOnly ? std::abs ((1.0 - extra) + extra * widenedSide (c.frequencyHz))
                                         : extra * ambienceMagnitude (c.frequencyHz);

        EXPECT_NEAR (toDb (amplitudeAt (measured.side, 0, 24000, c.frequencyHz, rate) / 0.25), toDb (expected), 0.02)
            << c.percent << "% at " << c.frequencyHz << " Hz, " << (c.sideOnly ? "side" : "mono");
    }

    // Full width: the side's highs come up by 10 dB, its low end goes mono.
    EXPECT_NEAR (toDb (std::abs (widenedSide (20000.0))), 10.0, 0.05);
    EXPECT_LT (toDb (std::abs (widenedSide (30.0))), -40.0);
}

TEST (StereoWidth, TheVariableChoosesTheAllpassSmearInAnyLetterCase)
{
    // A mono impulse at full width: the ambience leaves the delay line after 7 ms (336 samples)
    // by default, after 3 ms (144 samples) through three all-pass sections when asked, whose first
    // answer to an impulse is (-0.5)³. The high-passes then start at their b0.
    const auto highPassB0 = [] (double cornerHz)
    {
        const auto omega = 2.0 * pi * cornerHz / rate;
        return (1.0 + std::cos (omega)) / 2.0 / (1.0 + std::sin (omega) / 1.4142136);
    };
    const auto tiltB0 = 2.0 * rate / (2.0 * rate + 2.0 * pi * 800.0);
    const auto firstAmbience = 0.56 * std::pow (highPassB0 (150.0), 2.0) * (0.4 + 0.6 * tiltB0);

    const std::pair<const char*, bool> cases[] {
        { "allpass", true },
        { "AllPass", true },
        { "ALLPASS", true },
        { "all pass", false },
        { "allpass2", false },
        { "", false },
        { nullptr, false },
        { "haas", false },
    };

    for (const auto& [value, allpass] : cases)
    {
        const ScopedWidthVariable variable (value);
        brannoval::StereoWidth width;
        width.prepare (rate);
        EXPECT_EQ (width.usesAllpass(), allpass) << (value == nullptr ? "(unset)" : value);

        std::vector<float> left (512, 0.0f), right (512, 0.0f);
        left[0] = right[0] = 1.0f;

        for (int offset = 0; offset < 512; offset += 32)
            width.process (left.data() + offset, right.data() + offset, 32, 1.5f, 1.5f);

        const auto arrival = static_cast<size_t> (allpass ? 144 : 336);
        const auto firstValue = allpass ? -0.125 * firstAmbience : firstAmbience;

        for (size_t i = 1; i < arrival; ++i)
            ASSERT_EQ (left[i] - right[i], 0.0f) << i;

        EXPECT_NEAR (0.5 * (left[arrival] - right[arrival]), firstValue, 1.0e-6) << (value == nullptr ? "(unset)" : value);
    }
}

TEST (StereoWidth, PrepareToPlayReadsTheVariable)
{
    // Through the whole processor: with the all-pass smear the ambience of a mono impulse arrives
    // within 3 to 5 ms, with the default delay not before 7 ms.
    for (const auto allpass : { false, true })
    {
        const ScopedWidthVariable variable (allpass ? "Allpass" : nullptr);
        auto widened = baseRateHarness ({ { "width", 150.0f } });
        std::vector<float> impulse (4800, 0.0f);
        impulse[0] = 1.0f;

        const auto output = widened.process (impulse);
        const auto latency = static_cast<size_t> (widened.processor().getLatencySamples());
        auto early = 0.0;

        for (auto i = latency + 120; i < latency + 250; ++i)
            early += std::pow (static_cast<double> (output[0][i] - output[1][i]), 2.0);

        if (allpass)
        {
            EXPECT_GT (early, 1.0e-3);
        }
        else
        {
            EXPECT_LT (early, 1.0e-12);
        }
    }
}

TEST (StereoWidth, AOneChannelBusSkipsTheStage)
{
    ProcessorHarness narrowed (rate, 512, 1, 1), reference (rate, 512, 1, 1);
    narrowed.switchAllSectionsOff();
    reference.switchAllSectionsOff();
    settle (narrowed, { { "width", 0.0f } });
    settle (reference, {});
    const auto input = noise (9600, 0.5f);

    EXPECT_EQ (narrowed.process (input), reference.process (input));
}

} // namespace
