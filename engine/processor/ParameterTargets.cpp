// DruskStripAudioProcessor's update*Targets members, which turn parameter values into ramp targets.
#include "engine/dsp/Decibels.h"
#include "engine/processor/PluginProcessor.h"
#include "engine/processor/ValueTexts.h"

using brannoval::decibelsToGainOrZero;
using brannoval::Param;

namespace
{
// A jump puts the ramp on the target at once; otherwise the ramp is only given a new target to
// move to.
template<typename Ramp>
void setRamp (Ramp& ramp, float target, bool jump) noexcept
{
    if (jump)
        ramp.jumpTo (target);
    else
        ramp.setTarget (target);
}

// Switches become 0 or 1 on a ramp, so that turning a stage on or off is a fade.
float switchTarget (bool on) noexcept
{
    return on ? 1.0f : 0.0f;
}

// A dynamic band acts only with its switch on and a threshold below 0 dB.
constexpr float dynamicThresholdOffAboveDb = -0.05f;
} // namespace

// Passes the current parameter values to the ramps, filters, detectors and tape model. With jump
// set, values take effect at once instead of gliding.
void DruskStripAudioProcessor::updateTargets (bool jump)
{
    updateTransientTargets (jump);
    updateCutTargets (jump);
    updateEqTargets (jump);
    updateCompressorTargets (jump);
    updateBandDynamics (jump);
    updateTapeTargets (jump);

    setRamp (widthRamp, value (Param::width) * 0.01f, jump);
    // Either bypass, the parameter or the host's own, is enough to send the wet share to 0.
    setRamp (wetRamp, switchTarget (! (isOn (Param::masterBypass) || hostBypass)), jump);
    setRamp (outputGainRamp, decibelsToGainOrZero (value (Param::outputGain)), jump);
}

void DruskStripAudioProcessor::updateTransientTargets (bool jump)
{
    const auto on = isOn (Param::transientOn);
    // Must be read before setRamp, which may move the ramp away from fully off and hide that the
    // shaper was silent.
    const auto wasFullyOff = transientOnRamp.isFullyOff();
    setRamp (transientOnRamp, switchTarget (on), jump);

    // A shaper that was silent starts from fresh envelopes.
    if (on && (wasFullyOff || jump))
        clearTransientEnvelopes();

    // Punch and sustain go from -100..100 to -1..1.
    setRamp (punchRamp, value (Param::punch) * 0.01f, jump);
    setRamp (sustainRamp, value (Param::sustain) * 0.01f, jump);
}

void DruskStripAudioProcessor::updateCutTargets (bool jump)
{
    using namespace brannoval;
    const auto filtersOn = isOn (Param::filtersOn);

    const auto lowPosition = value (Param::lowCut);
    // The first step of the position also serves as an amount from 0 to 1: position 0.4 gives 0.4,
    // and from 1 upwards it stays 1 while only the frequency moves on.
    lowCutFilter.update (filtersOn, jump, juce::jlimit (0.0f, 1.0f, lowPosition),
                         cutFrequencyAt (tables::lowCutFrequenciesHz, lowPosition));

    const auto highPosition = value (Param::highCut);
    highCutFilter.update (filtersOn, jump, juce::jlimit (0.0f, 1.0f, highPosition),
                          cutFrequencyAt (tables::highCutFrequenciesHz, highPosition));
}

void DruskStripAudioProcessor::updateEqTargets (bool jump)
{
    using namespace brannoval;

    const std::array<float, numEqBands> frequencies {
        tableValueAt (tables::lowBellFrequenciesHz, value (Param::lowFreq)),
        tableValueAt (tables::lowMidFrequenciesHz, value (Param::lowMidFreq)),
        tableValueAt (tables::highMidFrequenciesHz, value (Param::highMidFreq)),
        tableValueAt (tables::highShelfFrequenciesHz, value (Param::highShelfFreq)),
    };

    const std::array<float, numEqBands> gains {
        value (Param::lowGain), value (Param::lowMidGain), value (Param::highMidGain), value (Param::highShelfGain)
    };

    const auto on = isOn (Param::eqOn);
    const auto wasFullyOff = eqOnRamp.isFullyOff();
    setRamp (eqOnRamp, switchTarget (on), jump);

    const auto restartFromSilence = on && (wasFullyOff || jump);
    // This comes down to any jump, or the EQ being switched on from fully off. In that case
    // nothing was audible, so the bands start at their settings instead of gliding from old ones.
    const auto jumpBands = restartFromSilence || (jump && ! on);

    for (size_t b = 0; b < numEqBands; ++b)
    {
        setRamp (eqBands[b].frequency, frequencies[b], jumpBands);
        setRamp (eqBands[b].gain, gains[b], jumpBands);
    }

    // Comes after the loop, so the bands already hold their new frequencies and gains.
    if (restartFromSilence)
        restartEqFromSilence();
}

void DruskStripAudioProcessor::updateCompressorTargets (bool jump)
{
    const auto on = isOn (Param::compressorOn);
    const auto wasFullyOff = compressorOnRamp.isFullyOff();
    setRamp (compressorOnRamp, switchTarget (on), jump);

    // A compressor that was fully off must not resume with the reduction it had when it was last
    // heard.
    if (on && (wasFullyOff || jump))
    {
        variMuCompressor.clear();
        fetCompressor.clear();
    }

    setRamp (compressorModeRamp, switchTarget (isOn (Param::compressorMode)), jump);
    setRamp (thresholdRamp, value (Param::compressorThreshold), jump);
    setRamp (makeupRamp, decibelsToGainOrZero (value (Param::compressorMakeup)), jump);
    updateCompressorRatio (jump);
    setRamp (compressorMixRamp, value (Param::compressorMix) * 0.01f, jump);
    // The input gain is set here too, whatever the compressor's switch says.
    setRamp (inputGainRamp, decibelsToGainOrZero (value (Param::inputGain)), jump);
}

void DruskStripAudioProcessor::updateBandDynamics (bool jump)
{
    using namespace brannoval;

    struct BandParameters
    {
        // One field serves both kinds of band: the outer two read a shape from it, the inner two a
        // Q.
        Param shapeOrQ, dynamic, threshold;
    };

    // The rows must keep the order of eqBands, low to high, because the loop pairs them by index.
    const std::array<BandParameters, numEqBands> bandParameters { {
        { Param::lowShape, Param::lowDynamic, Param::lowDynamicThreshold },
        { Param::lowMidQ, Param::lowMidDynamic, Param::lowMidDynamicThreshold },
        { Param::highMidQ, Param::highMidDynamic, Param::highMidDynamicThreshold },
        { Param::highShape, Param::highDynamic, Param::highDynamicThreshold },
    } };

    for (size_t b = 0; b < numEqBands; ++b)
    {
        auto& band = eqBands[b];
        const auto& parameters = bandParameters[b];
        const auto isShelvingBand = b == 0 || b == numEqBands - 1;

        if (isShelvingBand)
            setRamp (band.shape, value (parameters.shapeOrQ), jump);
        else
            setRamp (band.q, value (parameters.shapeOrQ), jump);

        const auto threshold = value (parameters.threshold);
        // The detector always gets the new target, but its working threshold is overwritten only
        // on a jump.
        band.detector.thresholdTargetDb = threshold;

        if (jump)
            band.detector.thresholdDb = threshold;

        // A threshold of 0 dB keeps the band static even with its switch on; -0.1 dB is already
        // low enough to act.
        const auto dynamic = isOn (parameters.dynamic) && threshold < dynamicThresholdOffAboveDb;
        setRamp (band.dynamicAmount, switchTarget (dynamic), jump);
    }

    const auto tapeOn = isOn (Param::tapeOn);
    // The tape's switch is handled here, ahead of updateTapeTargets. As with the other stages, the
    // old state is read before the ramp changes.
    const auto tapeWasFullyOff = tapeOnRamp.isFullyOff();
    setRamp (tapeOnRamp, switchTarget (tapeOn), jump);

    // A tape that was silent starts its record and playback chains from rest.
    if (tapeOn && tapeWasFullyOff && ! jump)
        tapeModel.clearRecordAndPlayback();
}

void DruskStripAudioProcessor::updateTapeTargets (bool jump)
{
    // The bias amount ramps like a gain, so that a change never steps the output.
    const auto biasAmount = value (Param::tapeBias) * 0.01f;
    // The ramp and the tape model's target share one amount from -1 to 1, so both follow the same
    // bias setting.
    setRamp (biasRamp, biasAmount, jump);
    tapeModel.setTarget (brannoval::TapeModel::targetFor (value (Param::tapeType), value (Param::tapeSaturation),
                                                          biasAmount, value (Param::wowFlutter), value (Param::tapeMix)),
                         jump);
}
