#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/dsp/Ramp.h"
#include "engine/processor/Lv2ParameterReport.h"
#include "engine/processor/MeterView.h"
#include "engine/processor/ParameterIds.h"
#include "engine/processor/Vst3EditReport.h"
#include "engine/stages/ColourStage.h"
#include "engine/stages/CutFilter.h"
#include "engine/stages/EqBand.h"
#include "engine/stages/FetCompressor.h"
#include "engine/stages/Limiter.h"
#include "engine/stages/Oversampler.h"
#include "engine/stages/StereoWidth.h"
#include "engine/stages/TapeBias.h"
#include "engine/stages/TapeModel.h"
#include "engine/stages/TransientShaper.h"
#include "engine/stages/VariMuCompressor.h"
#include "presets/PresetManager.h"

#include <array>
#include <atomic>

struct SharedUpdateCheck;

/** The plug-in instance: the parameter state, the processing chain and its published meter values,
    and the answers a host asks for. */
class DruskStripAudioProcessor : public juce::AudioProcessor, public juce::VST3ClientExtensions
{
public:
    DruskStripAudioProcessor();
    ~DruskStripAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Upgrades a state element in place from `fromVersion` to the next version. */
    static void migrateSettings (juce::XmlElement& state, int fromVersion);

    /** The version that states and preset files are written with. */
    static constexpr int stateVersion = 8;

    /** Output meter scale: 1 = dBFS, 0 = VU. */
    std::atomic<int> outputMeterMode { 1 };
    /** What the output meter shows: 1 = the input, 0 = the output. */
    std::atomic<int> outputMeterSource { 0 };

    juce::AudioProcessorValueTreeState apvts;
    brannoval::presets::PresetManager presetManager;
    /** This instance's share of the process-wide update check, which the editor starts. */
    juce::SharedResourcePointer<SharedUpdateCheck> sharedUpdateCheck;

    // Published for the editor, written by the audio thread with relaxed stores.
    std::atomic<float> compressorGainReduction { 0.0f };
    std::atomic<float> limiterGainReduction { 0.0f };
    std::atomic<float> inputRms { 0.0f };
    std::atomic<float> outputRms { 0.0f };
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::array<std::atomic<float>, brannoval::numEqBands> dynamicBandGain {};
    std::array<std::atomic<float>, brannoval::numEqBands> dynamicBandLevel {};

    /** The published values above, and the meter source, for the widgets that show them. */
    MeterView meterView() const noexcept
    {
        return { compressorGainReduction, limiterGainReduction, inputRms, outputRms,
                 inputPeak, outputPeak, dynamicBandGain, dynamicBandLevel, outputMeterSource };
    }

private:
    static constexpr int maxChunkSize = 32;

    struct BlockMeters
    {
        double inputSumOfSquares = 0.0;
        double outputSumOfSquares = 0.0;
        float inputPeak = 0.0f;
        float outputPeak = 0.0f;
        float compressorReduction = 0.0f;
        float limiterReduction = 0.0f;
        bool nonFinite = false;
    };

    float value (brannoval::Param parameter) const noexcept
    {
        return parameterValues[static_cast<size_t> (parameter)]->load (std::memory_order_relaxed);
    }

    bool isOn (brannoval::Param parameter) const noexcept { return value (parameter) >= 0.5f; }

    void restorePreset (const juce::String& name);

    /** The latency in samples at a sample rate: the oversampler's, the tape's centre delay and the
        limiter's look-ahead. */
    static int latencyAt (double sampleRate);

    // The frame.
    void processChain (juce::AudioBuffer<float>& buffer, bool hostBypassed);
    int applyChannelLayout (juce::AudioBuffer<float>& buffer) const;
    void processChunk (float* const* channels, int numWorkingChannels, int numSamples, bool requestedPost, BlockMeters& meters);
    void captureDry (float* const* channels, int numWorkingChannels, int numSamples, float (&dry)[2][maxChunkSize]);
    void placeTransient (bool requestedPost);
    void mixWithDry (float* const* channels, int numWorkingChannels, int numSamples, const float (&dry)[2][maxChunkSize], BlockMeters& meters);
    void publishMeters (const BlockMeters& meters, int numSamples, int numWorkingChannels);
    void resetState();
    void setRampLengths();

    // Parameter targets.
    void updateTargets (bool jump);
    void updateTransientTargets (bool jump);
    void updateCutTargets (bool jump);
    void updateEqTargets (bool jump);
    void updateCompressorTargets (bool jump);
    void updateBandDynamics (bool jump);
    void updateTapeTargets (bool jump);

    // The stages the frame calls.
    void processTransient (float* const* channels, int numWorkingChannels, int numSamples);
    void clearTransientEnvelopes() noexcept;
    void processEqSection (float* const* channels, int numWorkingChannels, int numSamples);
    void restartEqFromSilence() noexcept;
    void clearEqSection() noexcept;
    float processOversampledSection (float* const* channels, int numWorkingChannels, int numSamples);

    // A chunk's start and end values of the compressor's ramps.
    struct CompressorChunk
    {
        float mixStart, mixEnd, thresholdStart, thresholdEnd, makeupStart, makeupEnd, modeStart, modeEnd;
    };

    void updateAutoMakeup (bool idle, int numSamples, float thresholdEnd) noexcept;
    float processCompressors (float* const* channels, int numWorkingChannels, int numSamples, const CompressorChunk& ramps) noexcept;
    void updateCompressorRatio (bool jump) noexcept;
    void clearOversampledSection() noexcept;

    std::array<std::atomic<float>*, brannoval::numParameters> parameterValues {};
    /** Every value, for an LV2 host: after construction, a restored state and a program change. */
    brannoval::Lv2ParameterReport parameterReport { *this };
    /** The values a VST3 host's program change moved, for a host that asked off the message thread. */
    brannoval::Vst3EditReport vst3EditReport;

    double sampleRate = 44100.0;
    double oversampledRate = brannoval::Oversampler::factor * 44100.0;
    int numChannels = 2;
    std::unique_ptr<brannoval::Oversampler> oversampler;

    brannoval::LinearRamp transientOnRamp, punchRamp, sustainRamp;
    brannoval::TransientShaper transientShaper;

    brannoval::CutFilter lowCutFilter { brannoval::CutFilter::Kind::lowCut };
    brannoval::CutFilter highCutFilter { brannoval::CutFilter::Kind::highCut };

    brannoval::LinearRamp eqOnRamp;
    std::array<brannoval::EqBand, brannoval::numEqBands> eqBands;
    brannoval::ColourStage colourStage;

    brannoval::LinearRamp compressorOnRamp, thresholdRamp, makeupRamp;
    brannoval::VariMuCompressor variMuCompressor;
    brannoval::FetCompressor fetCompressor;
    brannoval::LinearRamp compressorModeRamp;
    float smoothedRatio = 4.0f;
    brannoval::LinearRamp ratioRamp;
    std::array<std::array<float, brannoval::Oversampler::factor * maxChunkSize>, 2> crossfadeCopy {};

    /** The characters that ran in the last chunk: one that starts running takes over from the other. */
    enum class RunningCharacters
    {
        none,
        variMu,
        fet,
        both
    };

    RunningCharacters runningCharacters = RunningCharacters::none;
    float lastChunkReduction = 0.0f;
    float averageReduction = 0.0f;
    float autoMakeupGain = 1.0f;

    brannoval::LinearRamp tapeOnRamp;
    brannoval::TapeModel tapeModel;
    brannoval::TapeBias tapeBias;
    brannoval::LinearRamp biasRamp;

    brannoval::LinearRamp outputGainRamp, inputGainRamp, compressorMixRamp;

    brannoval::Limiter limiter;
    bool limiterActive = false;

    bool transientPost = false;
    brannoval::LinearRamp transientFade;

    brannoval::LinearRamp widthRamp;
    brannoval::StereoWidth stereoWidth;

    brannoval::LinearRamp wetRamp;
    bool hostBypass = false;

    std::array<std::vector<float>, 2> dryDelay;
    int dryWritePos = 0;
    int latency = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DruskStripAudioProcessor)
};
