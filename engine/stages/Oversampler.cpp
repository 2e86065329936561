#include "engine/stages/Oversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace brannoval
{

namespace
{
    // JUCE's choices for its highest quality: the first stage's transition band is half as wide,
    // and each later stage asks 10 dB less stop-band rejection.
    constexpr float upTransition = 0.10f, downTransition = 0.12f;
    constexpr float upStopbandDb = -90.0f, downStopbandDb = -75.0f, stopbandStepDb = 10.0f;

    // A fractional top-up below this would make the allpass ring; it then takes one sample more.
    constexpr float shortestAllpassDelay = 0.618f;

    /** The even taps of one half of a half-band design whose order is 4n + 2: n + 1 values. */
    std::vector<float> evenTaps (const juce::dsp::FIR::Coefficients<float>& design)
    {
        std::vector<float> taps;
        const auto* all = design.getRawCoefficients();
        const auto half = design.getFilterOrder() / 2;

        for (size_t k = 0; k < half; k += 2)
            taps.push_back (all[k]);

        return taps;
    }

    // Eight sums at a time where the processor has AVX. Not FMA: each product is rounded before it
    // is added, as in JUCE's loop, so that both give the same output.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) && ! defined(BRANNOVAL_BASELINE_ONLY)
#define BRANNOVAL_WITH_AVX_CLONE __attribute__ ((target_clones ("default", "avx2")))
#else
#define BRANNOVAL_WITH_AVX_CLONE
#endif

    /** sums[i] = sum over j of (history[i + j] + history[i + span - j]) x taps[j], each sum taken in
        the order of the taps. */
    BRANNOVAL_WITH_AVX_CLONE
    void foldedConvolution (const std::vector<float>& taps, const float* history, int span, float* sums, int numSums) noexcept
    {
        std::fill_n (sums, numSums, 0.0f);

        for (size_t j = 0; j < taps.size(); ++j)
        {
            const auto tap = taps[j];
            const auto* older = history + j;
            const auto* newer = history + span - static_cast<int> (j);

            for (int i = 0; i < numSums; ++i)
                sums[i] += (older[i] + newer[i]) * tap;
        }
    }

    /** Keeps the newest `length` samples of a history of `end` samples at its front. */
    void keepNewest (std::vector<float>& history, int end, int length) noexcept
    {
        std::copy (history.begin() + (end - length), history.begin() + end, history.begin());
    }
} // namespace

void Oversampler::HalfBandStage::design (float upTransitionWidth, float upStopband, float downTransitionWidth,
                                         float downStopband, int maxInputSamples)
{
    const auto upDesign = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (upTransitionWidth, upStopband);
    const auto downDesign = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (downTransitionWidth, downStopband);
    upTaps = evenTaps (*upDesign);
    downTaps = evenTaps (*downDesign);
    upOrder = static_cast<int> (upDesign->getFilterOrder());
    downOrder = static_cast<int> (downDesign->getFilterOrder());

    for (int c = 0; c < maxChannels; ++c)
    {
        upHistory[static_cast<size_t> (c)].assign (static_cast<size_t> (upOrder / 2 + maxInputSamples), 0.0f);
        downEvenHistory[static_cast<size_t> (c)].assign (static_cast<size_t> (downOrder / 2 + maxInputSamples), 0.0f);
        downOddHistory[static_cast<size_t> (c)].assign (static_cast<size_t> (downOrder / 4 + 1 + maxInputSamples), 0.0f);
    }

    sums.assign (static_cast<size_t> (2 * maxInputSamples), 0.0f);
}

void Oversampler::HalfBandStage::reset() noexcept
{
    for (auto* histories : { &upHistory, &downEvenHistory, &downOddHistory })
        for (auto& history : *histories)
            std::fill (history.begin(), history.end(), 0.0f);
}

float Oversampler::HalfBandStage::latency() const noexcept
{
    return static_cast<float> (upOrder + downOrder) * 0.5f;
}

void Oversampler::HalfBandStage::up (int channel, const float* input, float* output, int numSamples) noexcept
{
    // The filter runs at the output rate on the input with zeros between: the even outputs take
    // the even taps, the odd ones only the middle tap, on the input n samples back.
    auto& history = upHistory[static_cast<size_t> (channel)];
    const auto span = upOrder / 2;
    const auto middleDelay = upOrder / 4;
    auto* newest = history.data() + span;

    for (int i = 0; i < numSamples; ++i)
        newest[i] = 2.0f * input[i];

    foldedConvolution (upTaps, history.data(), span, sums.data(), numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        output[2 * i] = sums[static_cast<size_t> (i)];
        output[2 * i + 1] = newest[i - middleDelay] * 0.5f;
    }

    keepNewest (history, span + numSamples, span);
}

void Oversampler::HalfBandStage::down (int channel, const float* input, float* output, int numSamples) noexcept
{
    // Only every other output is needed: the even inputs meet the even taps, the odd ones the
    // middle tap alone.
    auto& even = downEvenHistory[static_cast<size_t> (channel)];
    auto& odd = downOddHistory[static_cast<size_t> (channel)];
    const auto span = downOrder / 2;
    const auto oddDelay = downOrder / 4 + 1;

    for (int i = 0; i < numSamples; ++i)
    {
        even[static_cast<size_t> (span + i)] = input[2 * i];
        odd[static_cast<size_t> (oddDelay + i)] = input[2 * i + 1];
    }

    foldedConvolution (downTaps, even.data(), span, sums.data(), numSamples);

    for (int i = 0; i < numSamples; ++i)
        output[i] = sums[static_cast<size_t> (i)] + odd[static_cast<size_t> (i)] * 0.5f;

    keepNewest (even, span + numSamples, span);
    keepNewest (odd, oddDelay + numSamples, oddDelay);
}

void Oversampler::prepare (int maxBaseSamples)
{
    first.design (upTransition * 0.5f, upStopbandDb, downTransition * 0.5f, downStopbandDb, maxBaseSamples);
    second.design (upTransition, upStopbandDb + stopbandStepDb, downTransition, downStopbandDb + stopbandStepDb, 2 * maxBaseSamples);

    for (size_t c = 0; c < maxChannels; ++c)
    {
        middle[c].assign (static_cast<size_t> (2 * maxBaseSamples), 0.0f);
        upsampled[c].assign (static_cast<size_t> (factor * maxBaseSamples), 0.0f);
        upsampledPointers[c] = upsampled[c].data();
    }

    // The stages' latency in base-rate samples, topped up to a whole number by the allpass.
    const auto stagesLatency = first.latency() / 2.0f + second.latency() / 4.0f;
    auto topUp = 1.0f - (stagesLatency - std::floor (stagesLatency));

    if (topUp == 1.0f)
        topUp = 0.0f;
    else if (topUp < shortestAllpassDelay)
        topUp += 1.0f;

    allpassInUse = topUp > 0.0f;
    allpassCoefficient = (1.0f - topUp) / (1.0f + topUp);
    latency = stagesLatency + topUp;
    reset();
}

void Oversampler::reset() noexcept
{
    first.reset();
    second.reset();
    allpassInput.fill (0.0f);
    allpassOutput.fill (0.0f);
}

float* const* Oversampler::processUp (const float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        const auto index = static_cast<size_t> (c);
        first.up (c, channels[c], middle[index].data(), numSamples);
        second.up (c, middle[index].data(), upsampled[index].data(), 2 * numSamples);
    }

    return upsampledPointers.data();
}

void Oversampler::processDown (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        const auto index = static_cast<size_t> (c);
        second.down (c, upsampled[index].data(), middle[index].data(), 2 * numSamples);
        first.down (c, middle[index].data(), channels[c], numSamples);

        if (! allpassInUse)
            continue;

        auto* samples = channels[c];
        auto x1 = allpassInput[index], y1 = allpassOutput[index];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            samples[i] = x1 + allpassCoefficient * (x - y1);
            x1 = x;
            y1 = samples[i];
        }

        allpassInput[index] = x1;
        allpassOutput[index] = y1;
    }
}

} // namespace brannoval
