#pragma once

#include "tests/engine/support/StageRunner.h"

#include <algorithm>
#include <cmath>

namespace brannoval::test
{

/** Steady-state models of the two compressor characters, worked out from their design laws: both are
    feedback designs whose detectors hear the output's peak. */

inline double decibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

/** Vari-mu gain computer: reduction in dB for a fast envelope M in dB. */
inline double variMuReduction (double depth, double envelope)
{
    return 40.0 * std::tanh (depth * (envelope + 1.5 * envelope * envelope) / 40.0);
}

/** Vari-mu soft-plus knee: the level over the threshold the envelope follows. */
inline double variMuOver (double levelDb, double thresholdDb)
{
    return 2.0 * std::log1p (std::exp ((levelDb - thresholdDb) / 2.0));
}

/** The vari-mu's fast envelope holds the largest level over threshold (its 20 ms hold outlasts a
    cycle), so on a sine M = over(output peak), the output peak being the input peak with the cubic
    colour, less the reduction M itself produces. */
inline double variMuSteadyReduction (double amplitude, double thresholdDb, double depth)
{
    const auto peakDb = decibels (amplitude + 0.0126 * amplitude * amplitude * amplitude);
    const auto envelope = solveIncreasing ([&] (double m)
                                           { return m - variMuOver (peakDb - variMuReduction (depth, m), thresholdDb); },
                                           0.0, 80.0);
    return variMuReduction (depth, envelope);
}

/** FET static curve: 3 dB quadratic knee on the level over the threshold scaled by 1.15. */
inline double fetKnee (double overDb)
{
    if (2.0 * overDb >= 3.0)
        return overDb;

    if (2.0 * overDb > -3.0)
        return (overDb + 1.5) * (overDb + 1.5) / 6.0;

    return 0.0;
}

/** The FET applies its static curve to the output's peak (fast attack, slow release). Its program
    memory averages how often the static reduction exceeds 0.5 dB, so on a sine it settles at the
    share of each cycle the level spends there, and the reduction is (0.5 + 0.5 share) of the static
    curve. On a square wave the share is 1. */
inline double fetSteadyReduction (double amplitude, double thresholdDb, double ratio, bool isSquare)
{
    const auto cubic = isSquare ? 0.01 * amplitude * amplitude * amplitude : 0.0;
    const auto peakDb = decibels (amplitude - cubic);

    return solveIncreasing ([&] (double envelope)
                            {
        const auto outputPeakDb = peakDb - envelope;
        auto share = 1.0;

        if (! isSquare)
        {
            constexpr int steps = 4000;
            auto count = 0;

            for (int i = 0; i < steps; ++i)
            {
                const auto level = outputPeakDb + decibels (std::sin ((i + 0.5) / steps * juce::MathConstants<double>::pi));
                count += (ratio - 1.0) * fetKnee (level - 1.15 * thresholdDb) > 0.5 ? 1 : 0;
            }

            share = static_cast<double> (count) / steps;
        }

        const auto target = std::min ((ratio - 1.0) * fetKnee (outputPeakDb - 1.15 * thresholdDb), 30.0) * (0.5 + 0.5 * share);
        return envelope - target; },
                            0.0, 40.0);
}

} // namespace brannoval::test
