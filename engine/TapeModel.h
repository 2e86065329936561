#pragma once

#include "engine/StageFilters.h"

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
        emphasisTime, referenceLevel, bumpFrequency, bumpGain, bumpQ, subsonicFrequency, dipFrequency, dipGain,
        bandwidth, transportSpeed, wowAmount, reversibility, shelfFrequency, shelfGain,
        driveDb, wowDepth, mix,
        numColumns
    };

    static constexpr int numVoicingColumns = driveDb;
    static constexpr int numTapeTypes = 4;

    using Settings = std::array<double, numColumns>;
    using Voicing = std::array<double, numVoicingColumns>;

    /** Cassette, 7.5 IPS, 15 IPS and 30 IPS. */
    static const std::array<Voicing, numTapeTypes> voices;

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

    const Settings& getCurrent() const noexcept { return current; }

private:
    void designFilters() noexcept;
    void glide() noexcept;
    double nextDriftValue() noexcept;
    double modulationSeconds (double depth) const noexcept;
    void advanceModulators() noexcept;
    double magnetise (double field, int channel) noexcept;
    double processWet (double input, int channel) noexcept;
    float readDelayed (const std::vector<float>& line, float delay) const noexcept;

    double sampleRate = 192000.0;
    Settings current {};
    Settings target {};
    bool gliding = false;
    double glideStep = 0.0;

    StereoFirstOrder preEmphasis, deEmphasis;
    double hysteresisReversibility = 0.6;
    double magnetisation[2] {}, lastField[2] {};
    StereoBiquad subsonic, bump, dip, bandLimit;
    StereoFirstOrder shelf, outputBand, inputBand, dcBlock;
    double recordGain = 1.0;
    float fieldGain = 1.0f, outputScale = 1.0f;

    std::vector<float> delayLines[2];
    int writeIndex = 0;
    float centreDelay = 0.0f;
    float maxModulation = 0.0f;
    double phase1 = 0.0, phase2 = 0.0, phase3 = 0.0;
    double driftPhase = 0.0, driftFrom = 0.0, driftTo = 0.0;
    std::uint64_t randomState = 0;
};

} // namespace brannoval
