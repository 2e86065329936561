// DruskStripAudioProcessor's transient section: processTransient and clearTransientEnvelopes.
#include "engine/processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

void DruskStripAudioProcessor::processTransient (float* const* channels, int numWorkingChannels, int numSamples)
{
    // Fully off: the envelopes freeze and only the glides move on.
    if (transientOnRamp.isFullyOff())
    {
        punchRamp.advance (numSamples);
        sustainRamp.advance (numSamples);
        transientFade.advance (numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        auto peak = 0.0f;

        for (int c = 0; c < numWorkingChannels; ++c)
            peak = std::max (peak, std::abs (channels[c][i]));

        transientShaper.follow (peak);

        const auto on = transientOnRamp.getNextValue();
        const auto fade = transientFade.getNextValue();
        const auto punch = punchRamp.getNextValue();
        const auto sustain = sustainRamp.getNextValue();

        // One gain for every channel keeps the stereo image still; at 0 dB the samples stay as they are.
        const auto gainDb = transientShaper.gainDb (punch, sustain) * on * fade;

        if (gainDb == 0.0f)
            continue;

        const auto gain = brannoval::TransientShaper::gainForDecibels (gainDb);

        for (int c = 0; c < numWorkingChannels; ++c)
            channels[c][i] *= gain;
    }
}

void DruskStripAudioProcessor::clearTransientEnvelopes() noexcept
{
    transientShaper.clear();
}
