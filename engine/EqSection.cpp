/*
 * Moves the EQ's ramps forward by one block and publishes a dynamic gain of 0 and a level of -120
 * dB for each band.
 */
#include "engine/PluginProcessor.h"

namespace
{
constexpr float silentLevelDb = -120.0f;
}

void DruskStripAudioProcessor::processEqSection (float* const*, int, int numSamples)
{
    eqOnRamp.advance (numSamples);

    for (size_t b = 0; b < brannoval::numEqBands; ++b)
    {
        auto& band = eqBands[b];
        band.frequency.advance (numSamples);
        band.gain.advance (numSamples);
        band.shape.advance (numSamples);
        band.q.advance (numSamples);
        band.dynamicAmount.advance (numSamples);
        // Relaxed stores are atomic but unordered, so a reader must not take gain and level as a
        // matching pair.
        dynamicBandGain[b].store (0.0f, std::memory_order_relaxed);
        dynamicBandLevel[b].store (silentLevelDb, std::memory_order_relaxed);
    }
}

void DruskStripAudioProcessor::restartEqFromSilence() noexcept
{
}

void DruskStripAudioProcessor::clearEqSection() noexcept
{
    for (auto& band : eqBands)
        band.clear();
}
