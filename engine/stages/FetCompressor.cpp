/*
 * Runs a feedback compressor one sample at a time: the level of the previous output sets a target
 * reduction, the envelope moves towards it, and the resulting gain is applied before the colour
 * stage. The envelope, the program memory, the last output and three filters carry over between
 * chunks. The time coefficients and filter corners depend on the rate given to prepare(), so it
 * must run before process(), and setRatio() supplies the ratio glide that process() reads.
 */
#include "engine/stages/FetCompressor.h"

#include "engine/dsp/FastMath.h"
#include "engine/stages/CompressorOutput.h"

#include <algorithm>
#include <cmath>

namespace brannoval
{

namespace
{
    constexpr double programSeconds = 0.4;
    constexpr float thresholdScale = 1.15f;
    constexpr float kneeWidthDb = 3.0f;
    constexpr float maxReductionDb = 30.0f;
    constexpr float floorDb = -120.0f;
    constexpr double shortestTimeSeconds = 1.0e-6;
    constexpr double colourInputLimit = 4.0;
    constexpr double lowBandDrive = 0.6;
    constexpr double octavesPerDecibel = 1.0 / decibelsPerDoubling;

    // The factor is ratio - 1 because the level is measured after the reduction: at ratio 4, an
    // output 2 dB over gets 6 dB of reduction, so the input was 8 dB over. The knee meets both
    // straight parts, giving 0 at -1.5 dB and 1.5 at +1.5 dB; at 0 dB it gives 0.375, or 1.125 dB
    // of reduction.
    float staticReductionDb (float overDb, float ratio) noexcept
    {
        float knee = 0.0f;

        if (2.0f * overDb >= kneeWidthDb)
            knee = overDb;
        else if (2.0f * overDb > -kneeWidthDb)
            knee = (overDb + 1.5f) * (overDb + 1.5f) / 6.0f;

        return std::min ((ratio - 1.0f) * knee, maxReductionDb);
    }
} // namespace

void FetCompressor::prepare (double oversampledRate)
{
    sampleRate = oversampledRate;
    dcBlock.setHighPass (5.0, sampleRate);
    lowBand.setLowPass (90.0, sampleRate);
    colourBand.setLowPass (250.0, sampleRate);
}

void FetCompressor::clear() noexcept
{
    envelope = 0.0f;
    program = 0.0f;
    lastOutput[0] = lastOutput[1] = 0.0f;
    dcBlock.clear();
    lowBand.clear();
    colourBand.clear();
}

CompressorHandover FetCompressor::handover() const noexcept
{
    return { static_cast<double> (envelope), { lastOutput[0], lastOutput[1] } };
}

void FetCompressor::takeOver (const CompressorHandover& from) noexcept
{
    envelope = static_cast<float> (std::max (from.reductionDb, 0.0));
    program = envelope > 0.5f ? 1.0f : 0.0f;
    lastOutput[0] = from.lastOutput[0];
    lastOutput[1] = from.lastOutput[1];
}

BRANNOVAL_WITH_FMA_CLONE
float FetCompressor::process (float* const* channels, int numChannels, int numSamples, double attackSeconds,
                              double releaseSeconds, float thresholdStart, float thresholdEnd, float makeupStart,
                              float makeupEnd, float mixStart, float mixEnd) noexcept
{
    if (numSamples < 1)
        return 0.0f;

    const auto programCoefficient = static_cast<float> (std::exp (-1.0 / (programSeconds * sampleRate)));
    // The lower bound keeps a zero attack time from dividing by zero.
    const auto attackCoefficient = static_cast<float> (std::exp (-1.0 / (std::max (attackSeconds, shortestTimeSeconds) * sampleRate)));
    auto* const left = channels[0];
    auto* const right = channels[numChannels > 1 ? 1 : 0];
    auto result = 0.0f;

    for (int j = 0; j < numSamples; ++j)
    {
        const auto fraction = static_cast<float> (j + 1) / static_cast<float> (numSamples);

        // A mono signal runs in both lanes, so the louder lane is the one channel.
        const auto detected = std::max (std::abs (lastOutput[0]), std::abs (lastOutput[1]));
        const auto levelDb = detected > 0.0f ? std::max (static_cast<float> (fastMath::decibelsOf (static_cast<double> (detected))), floorDb)
                                             : floorDb;
        const auto threshold = thresholdStart + (thresholdEnd - thresholdStart) * fraction;
        const auto ratio = ratioStart + (ratioEnd - ratioStart) * fraction;
        auto target = staticReductionDb (levelDb - thresholdScale * threshold, ratio);

        // Sustained compression grows from half to the full static reduction.
        program = program * programCoefficient + (target > 0.5f ? 1.0f : 0.0f) * (1.0f - programCoefficient);
        // With a static target held at 10 dB, an empty memory gives 5 dB, and 0.4 s later about
        // 8.2 dB.
        target = (0.5f + 0.5f * program) * target;

        const auto previous = envelope;
        float coefficient = attackCoefficient;

        if (! (target > previous))
        {
            // The release stretches as the reduction grows.
            const auto stretchedRelease = releaseSeconds * (1.0 + 0.04 * static_cast<double> (previous));
            // Worked out per sample because the stretch follows the envelope: at 10 dB of
            // reduction, a 100 ms release becomes 140 ms.
            coefficient = static_cast<float> (fastMath::exp2 (-log2OfE / (std::max (stretchedRelease, shortestTimeSeconds) * sampleRate)));
        }

        envelope = previous * coefficient + target * (1.0f - coefficient);

        // Targets stop at 30 dB, so only a reduction received through takeOver() can reach the cut
        // to zero gain.
        const auto gain = envelope < 100.0f ? static_cast<float> (fastMath::exp2 (-static_cast<double> (envelope) * octavesPerDecibel)) : 0.0f;
        const auto makeup = makeupStart + (makeupEnd - makeupStart) * fraction;
        const auto mix = mixStart + (mixEnd - mixStart) * fraction;
        result = std::max (result, mix * envelope);

        const auto e = static_cast<double> (envelope);
        // Read before the write below, which works on the same buffers.
        const auto dry = lanes::load (left[j], right[j]);
        // Bounds the input of the polynomial, whose cubic terms would otherwise outgrow the linear
        // one.
        const auto u = lanes::clamp (dry * lanes::broadcast (static_cast<double> (gain)), -colourInputLimit, colourInputLimit);
        const auto y = colourBand.process (u);
        // The terms in y act on the lows alone and vanish without reduction; those in u keep a
        // small fixed part. At 10 dB the u factors are 0.0095 and 0.02.
        const auto d = u + lanes::broadcast (0.0055 + 0.0004 * e) * u * u - lanes::broadcast (0.01 + 0.001 * e) * u * u * u + lanes::broadcast (0.005 * e) * y * y - lanes::broadcast (0.0012 * e) * y * y * y;
        // The squares above add a constant offset, which is removed before the low band is
        // saturated.
        const auto w = dcBlock.process (d);
        const auto wet = compressorOutput::saturateLowBand (w, lowBand, lowBandDrive);
        compressorOutput::write (dry, wet, static_cast<double> (makeup), mix, left, right, j, numChannels, lastOutput);
    }

    return result;
}

} // namespace brannoval
