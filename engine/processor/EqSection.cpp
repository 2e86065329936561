// DruskStripAudioProcessor's EQ section: processEqSection, restartEqFromSilence and clearEqSection.
#include "engine/processor/PluginProcessor.h"

namespace
{
constexpr float silentLevelDb = -120.0f;
}

void DruskStripAudioProcessor::processEqSection (float* const* channels, int numWorkingChannels, int numSamples)
{
    using brannoval::numEqBands;

    if (eqOnRamp.isFullyOff())
    {
        for (size_t b = 0; b < numEqBands; ++b)
        {
            auto& band = eqBands[b];
            band.frequency.advance (numSamples);
            band.gain.advance (numSamples);
            band.dynamicAmount.advance (numSamples);
            band.q.advance (numSamples);
            band.shape.advance (numSamples);
            band.detector.rest();
            dynamicBandGain[b].store (0.0f, std::memory_order_relaxed);
            dynamicBandLevel[b].store (silentLevelDb, std::memory_order_relaxed);
        }

        return;
    }

    std::array<bool, numEqBands> dynamic {};
    std::array<bool, numEqBands> updatedPerSample {};

    for (size_t b = 0; b < numEqBands; ++b)
    {
        auto& band = eqBands[b];
        dynamic[b] = ! band.dynamicAmount.isIdle() || band.dynamicAmount.getTargetValue() > 0.0f;

        if (dynamic[b])
        {
            updatedPerSample[b] = true;
            // The detector takes the band's Q from its design, which a band prepared, cleared or
            // restarted from silence has yet to make: it is made first, with nothing advanced.
            band.update (0);
            band.detector.followBand (band.frequency.getCurrentValue(), band.getEffectiveQ());
        }
        else
        {
            band.detector.rest();
            updatedPerSample[b] = band.isGliding();

            if (! updatedPerSample[b])
                band.update (numSamples);
        }
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Every detector hears the section input, never another band's output.
        for (size_t b = 0; b < numEqBands; ++b)
        {
            if (dynamic[b])
                eqBands[b].detector.process (channels, numWorkingChannels, i);

            if (updatedPerSample[b])
                eqBands[b].update (1);
        }

        const auto on = eqOnRamp.getNextValue();

        // Both channels go through the bands and the colour stage together; a mono signal fills both lanes.
        auto equalised = brannoval::lanes::load (channels[0][i], channels[numWorkingChannels > 1 ? 1 : 0][i]);

        for (auto& band : eqBands)
            equalised = band.process (equalised);

        const auto coloured = colourStage.process (equalised);

        for (int c = 0; c < numWorkingChannels; ++c)
        {
            const auto x = channels[c][i];
            channels[c][i] = x + (static_cast<float> (coloured[c]) - x) * on;
        }
    }

    for (size_t b = 0; b < numEqBands; ++b)
    {
        const auto& band = eqBands[b];
        dynamicBandGain[b].store (dynamic[b] ? band.detector.getCutDb() * band.dynamicAmount.getCurrentValue() : 0.0f,
                                  std::memory_order_relaxed);
        dynamicBandLevel[b].store (dynamic[b] ? band.detector.levelDb() : silentLevelDb, std::memory_order_relaxed);
    }
}

void DruskStripAudioProcessor::restartEqFromSilence() noexcept
{
    for (auto& band : eqBands)
        band.restartFromSilence();

    colourStage.clear();
}

void DruskStripAudioProcessor::clearEqSection() noexcept
{
    for (auto& band : eqBands)
        band.clear();

    colourStage.clear();
}
