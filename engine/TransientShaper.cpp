/*
 * Moves the section's four ramps on by the chunk's length, leaving the samples and the envelopes
 * as they are.
 */
#include "engine/PluginProcessor.h"

void DruskStripAudioProcessor::processTransient (float* const*, int, int numSamples)
{
    punchRamp.advance (numSamples);
    sustainRamp.advance (numSamples);
    transientFade.advance (numSamples);
    transientOnRamp.advance (numSamples);
}

void DruskStripAudioProcessor::clearTransientEnvelopes() noexcept
{
}
