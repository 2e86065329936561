#pragma once

#include "engine/dsp/SineTracker.h"
#include "engine/dsp/FirstOrderFilter.h"
#include "engine/dsp/StageFilters.h"
#include "engine/stages/Oversampler.h"
#include "engine/stages/TapeHysteresis.h"

#include <array>
#include <cstdint>
#include <vector>

namespace brannoval
{

/** The tape stage, run at the oversampled rate: a wow-and-flutter delay line, a record stage, a
    magnetic hysteresis model and a playback stage, in four blendable voicings. Its delay line always
    runs at the centre delay, so the chain's latency does not depend on the tape switch. */
class TapeModel
{
public:
    /** Columns of a voicing row, then the three values the knobs set directly. */
    enum Column
    {
        emphasisTime,
        referenceLevel,
        bumpFrequency,
        bumpGain,
        bumpQ,
        subsonicFrequency,
        dipFrequency,
        dipGain,
        bandwidth,
        transportSpeed,
        wowAmount,
        reversibility,
        shelfFrequency,
        shelfGain,
        driveDb,
        wowDepth,
        mix,
        numColumns
    };

    static constexpr int numVoicingColumns = driveDb;
    static constexpr int maxSpan = 128;
    static constexpr int maxGlidingSpan = 16;
    static constexpr int glideDesignInterval = Oversampler::factor; // up-sampled samples: one per base-rate sample
    static constexpr int numTapeTypes = 4;

    using Settings = std::array<double, numColumns>;
    using Voicing = std::array<double, numVoicingColumns>;

    /** Cassette, 7.5 IPS, 15 IPS and 30 IPS. */
    static const std::array<Voicing, numTapeTypes> voices;

    /** Starts on the first voicing with the knobs at rest, until the first targets arrive. */
    TapeModel();

    /** The centre delay at the base rate in samples: 6 ms, to the nearest sample. */
    static int centreDelayFor (double baseRate) noexcept;

    /** The settings the knobs ask for; biasAmount is tapeBias / 100, which scales the drive. */
    static Settings targetFor (float tapeTypePosition, float saturationPercent, float biasAmount,
                               float wowFlutterPercent, float mixPercent) noexcept;

    void prepare (double baseRate, double oversampledRate);

    /** Silence: delay lines, modulators, drift, random generator and every filter memory. */
    void clear() noexcept;

    /** Clears the record and playback chains and the magnetic state, for a section switched on from
        fully off; the delay lines and modulators keep running. */
    void clearRecordAndPlayback() noexcept;

    /** New target settings; with jump they apply at once, otherwise they glide in. */
    void setTarget (const Settings& newTarget, bool jump) noexcept;

    /** Processes one up-sampled chunk in place; the section switch ramps from tapeOnStart to
        tapeOnEnd across it. */
    void process (float* const* channels, int numChannels, int numSamples, float tapeOnStart, float tapeOnEnd) noexcept;

private:
    friend struct TapeModelInspection; // the tests read the gliding voicing

    /** The inputs each group of coefficients was last designed from: a group is redesigned only
        when one of them moved, and the angles of the filters follow their frequencies in small steps. */
    struct DesignedFrom
    {
        double emphasisTime = -1.0, subsonicFrequency = -1.0, bumpFrequency = -1.0, bumpGain = -1.0e9,
               bumpQ = -1.0, dipFrequency = -1.0, dipGain = -1.0e9, bandLimit = -1.0, shelfFrequency = -1.0,
               shelfGain = -1.0e9, referenceLevel = -1.0e9, driveDb = -1.0e9, reversibility = -1.0;
        double bumpAmplitude = 1.0, bumpInverseAmplitude = 1.0, dipAmplitude = 1.0, dipInverseAmplitude = 1.0,
               shelfAmount = 1.0, reference = 1.0, drive = 1.0, drivePower = 1.0;
        SineTracker subsonicAngle, bumpAngle, dipAngle, bandLimitAngle, shelfAngle;
    };

    /** What the audio path takes from the voicing at one sample: the moving filters' coefficients
        and the gains. While the voicing glides every sample has its own. */
    struct SampleDesign
    {
        StereoFirstOrder::Coefficients preEmphasis, deEmphasis, shelf;
        StereoBiquad::Coefficients subsonic, bump, dip, bandLimit;
        double recordGain = 1.0, inverseRecordGain = 1.0, reversibility = 0.6, mix = 1.0, wowDepth = 0.0, transportSpeed = 1.0;
        float fieldGain = 1.0f, outputScale = 1.0f;

        /** Every coefficient and gain the given share of the way from a to b. */
        static void between (const SampleDesign& a, const SampleDesign& b, double share, SampleDesign& into) noexcept;
    };

    /** The three wow modulators and the drift: sines that follow their phases, in two pairs (the
        first two waves, then the third and the drift) that rotate together, by the steps gathered
        since they last turned. */
    struct Modulators
    {
        /** Rotates a pair by its two steps, each from its series, taken afresh when it changes. */
        void rotate (size_t pair, Lanes step) noexcept;

        Lanes sines[2] {}, cosines[2] { lanes::broadcast (1.0), lanes::broadcast (1.0) };
        Lanes lastSteps[2] {}, stepSines[2] {}, stepCosines[2] { lanes::broadcast (1.0), lanes::broadcast (1.0) };
        Lanes pendingSteps[2] {};
    };

    /** The modulators as each key sample of a span finds them, before it advances them: three
        sines, the drift's cosine and the two drift values it joins. */
    struct ModulatorTrace
    {
        double sines[3][maxSpan], driftCosines[maxSpan], driftFroms[maxSpan], driftTos[maxSpan];
    };

    void designFilters() noexcept;
    void designEmphasis() noexcept;
    void designGains() noexcept;
    void glide (double step) noexcept;
    void startModulators() noexcept;
    double nextDriftValue() noexcept;
    void traceModulators (const SampleDesign* designs, int designStride, int length, bool followSines, ModulatorTrace& trace) noexcept;
    void processSpan (float* const* channels, int numChannels, int start, int length, int numSamples,
                      float tapeOnStart, float tapeOnEnd, bool modulated, const SampleDesign* designs, int designStride) noexcept;
    void recordSpan (Lanes* samples, int length, const SampleDesign* designs, int designStride) noexcept;
    void playbackSpan (Lanes* samples, int length, const SampleDesign* designs, int designStride) noexcept;
    void modulatedDelays (const SampleDesign* designs, int designStride, int length, const float* switchAmounts,
                          const ModulatorTrace& trace, float* delays) noexcept;
    FloatLanes readDelayed (const float* left, const float* right, int lineLength, int whole, float fraction) const noexcept;
    void runDelayLines (const float* left, const float* right, float* leftLine, float* rightLine, int length,
                        const float* delays, float* leftDry, float* rightDry, Lanes* work) noexcept;

    double sampleRate = 192000.0;
    double omegaPerHz = 0.0, waveStepPerSpeed[3] {}, driftStepPerSpeed = 0.0;
    Settings current {};
    Settings target {};
    Settings currentLog {}, targetLog {};
    bool gliding = false;
    std::array<double, glideDesignInterval + 1> glideSteps {}; // the share of the way covered in k samples
    DesignedFrom designedFrom;

    SampleDesign design;
    std::array<SampleDesign, maxGlidingSpan> glidingDesigns;
    StereoFirstOrder preEmphasis, deEmphasis;
    TapeHysteresis hysteresis;
    StereoBiquad subsonic, bump, dip, bandLimit;
    StereoFirstOrder shelf, outputBand, inputBand, dcBlock;

    std::vector<float> delayLines[2];
    int writeIndex = 0;
    float centreDelay = 0.0f;
    float maxModulation = 0.0f;
    float lastDelay = 0.0f; // at the last sample processed, where the next span's delays start from
    double phase1 = 0.0, phase2 = 0.0, phase3 = 0.0;
    double driftPhase = 0.0, driftFrom = 0.0, driftTo = 0.0;
    std::uint64_t randomState = 0;
    Modulators modulators;
};

} // namespace brannoval
