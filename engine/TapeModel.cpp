/*
 * Simulates a tape machine on oversampled audio: each sample enters a delay line, is read back at
 * a wobbling delay, then passes a record stage, a magnetic hysteresis model and a playback stage
 * before being mixed with the dry signal. targetFor() turns the controls into a settings table,
 * setTarget() adopts it at once or lets glide() approach it sample by sample, and designFilters()
 * derives coefficients and gains from the current table. prepare() must come before process(), as
 * it sizes the delay lines. Both channels share settings and modulators but keep their own filter
 * memories and magnetisation.
 */
#include "engine/TapeModel.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace brannoval
{

namespace
{
    constexpr float centreDelaySeconds = 0.006f;
    // Just under the centre delay, so the wobble, limited to this swing, leaves about 0.5 ms of
    // delay at least.
    constexpr double maxModulationSeconds = 0.0055;
    constexpr double glideSeconds = 0.025;
    constexpr std::uint64_t randomSeed = 31390;

    // Magnetic model: saturation, pinning, inter-domain coupling.
    constexpr double saturation = 15.9;
    constexpr double pinning = 1.23;
    constexpr double coupling = 0.0016;
    constexpr double largestFieldStep = 0.6;
    constexpr int mostFieldSteps = 4;
    constexpr double smallestDenominator = 0.000001;
    constexpr double fieldLimit = 12.0;

    // Wow and flutter: three sine modulators (rate in Hz at speed 1, share of the depth) and a drift.
    constexpr double wowRatesHz[3] { 0.55, 4.3, 9.7 };
    constexpr double wowShares[3] { 0.45, 0.3, 0.15 };
    constexpr double driftShare = 0.35;
    constexpr double driftSeconds = 1.3;

    // Columns blended by ratio rather than by difference. Such a column must be above zero in
    // every voice, since targetFor() divides by it; gains in dB can be 0 or negative and so are
    // blended linearly.
    constexpr bool geometricBlend[TapeModel::numVoicingColumns] {
        true, false, true, false, false, true, true, false, true, true, false, false, true, false
    };

    enum class Glide { geometric, linear, none };

    // How glide() moves one column, and the distance at which it snaps to the target. For a
    // geometric column the threshold applies to the logarithm of the ratio, so 0.0001 is about
    // 0.01 %.
    struct GlideRule
    {
        Glide kind;
        double threshold;
    };

    constexpr GlideRule glideRules[TapeModel::numColumns] {
        { Glide::geometric, 0.0001 },  // emphasisTime
        { Glide::linear, 0.0001 },     // referenceLevel
        { Glide::geometric, 0.0001 },  // bumpFrequency
        { Glide::linear, 0.0001 },     // bumpGain
        { Glide::linear, 0.00001 },    // bumpQ
        { Glide::geometric, 0.0001 },  // subsonicFrequency
        { Glide::geometric, 0.0001 },  // dipFrequency
        { Glide::linear, 0.0001 },     // dipGain
        { Glide::geometric, 0.0001 },  // bandwidth
        { Glide::linear, 0.000001 },   // transportSpeed
        { Glide::none, 0.0 },          // wowAmount: reaches the sound only through wowDepth
        { Glide::linear, 0.00001 },    // reversibility
        { Glide::geometric, 0.0001 },  // shelfFrequency
        { Glide::linear, 0.0001 },     // shelfGain
        { Glide::linear, 0.0001 },     // driveDb
        { Glide::linear, 0.000000001 }, // wowDepth
        { Glide::linear, 0.0001 },     // mix
    };

    // Shape of the field gain against the reversibility.
    constexpr double shapePoints[][2] {
        { 0.55, 1.0 }, { 0.6, 1.15 }, { 0.65, 1.25 }, { 0.7, 1.335 }, { 0.75, 1.42 }, { 0.8, 1.46 }, { 0.9, 1.46 }, { 0.95, 1.43 }
    };

    // Interpolates linearly between the points and holds the end values outside them. For 0.64 the
    // fraction between 0.6 and 0.65 is 0.8, which gives 1.15 + 0.1 * 0.8 = 1.23.
    double fieldShape (double reversibility) noexcept
    {
        constexpr auto numPoints = sizeof (shapePoints) / sizeof (shapePoints[0]);

        if (reversibility <= shapePoints[0][0])
            return shapePoints[0][1];

        for (size_t i = 1; i < numPoints; ++i)
        {
            if (reversibility <= shapePoints[i][0])
            {
                const auto fraction = (reversibility - shapePoints[i - 1][0]) / (shapePoints[i][0] - shapePoints[i - 1][0]);
                return shapePoints[i - 1][1] + (shapePoints[i][1] - shapePoints[i - 1][1]) * fraction;
            }
        }

        return shapePoints[numPoints - 1][1];
    }

    double decibelsToGain (double decibels) noexcept
    {
        return std::pow (10.0, decibels / 20.0);
    }

    // Soft saturation normalised to unit slope at its resting point.
    double normalisedTanh (double x, double drive, double restingPoint) noexcept
    {
        // The slope of tanh(drive * x) at the resting point is drive * (1 - rest * rest); dividing
        // by it gives unit slope, and subtracting rest maps the resting point to 0.
        const auto rest = std::tanh (drive * restingPoint);
        return (std::tanh (drive * x) - rest) / (drive * (1.0 - rest * rest));
    }
}

const std::array<TapeModel::Voicing, TapeModel::numTapeTypes> TapeModel::voices {{
    { 0.00012, 4.0, 55.0, 3.0, 1.2, 28.0, 110.0, -1.0, 13500.0, 0.8, 2.0, 0.62, 10000.0, 0.0 },
    { 0.00007, 7.0, 18.0, 3.0, 0.8, 7.0, 90.0, -1.0, 11500.0, 0.5, 1.4, 0.6, 10000.0, 0.0 },
    { 0.00005, 10.0, 30.0, 3.0, 0.9, 10.0, 180.0, -0.3, 60000.0, 1.0, 1.0, 0.64, 10000.0, 0.0 },
    { 0.000025, 12.0, 55.0, 2.9, 0.8, 16.0, 200.0, 0.0, 70000.0, 2.0, 0.8, 0.95, 9000.0, 6.5 },
}};

int TapeModel::centreDelayFor (double baseRate) noexcept
{
    return static_cast<int> (std::lround (static_cast<double> (centreDelaySeconds) * baseRate));
}

TapeModel::Settings TapeModel::targetFor (float tapeTypePosition, float saturationPercent, float biasAmount,
                                          float wowFlutterPercent, float mixPercent) noexcept
{
    Settings settings {};

    const auto position = std::clamp (tapeTypePosition, 0.0f, static_cast<float> (numTapeTypes - 1));
    // Capped at the last row but one so that lower + 1 exists. With the four voices, position 1.5
    // gives lower 1 and fraction 0.5, while position 3 gives lower 2 and fraction 1.
    const auto lower = std::min (static_cast<int> (std::floor (position)), numTapeTypes - 2);
    const auto fraction = static_cast<double> (position - static_cast<float> (lower));
    const auto& from = voices[static_cast<size_t> (lower)];
    const auto& to = voices[static_cast<size_t> (lower + 1)];

    // Halfway between the second and third rows the transport speed becomes sqrt(0.5 * 1.0), about
    // 0.707, not the 0.75 of a linear blend.
    for (size_t column = 0; column < numVoicingColumns; ++column)
        settings[column] = geometricBlend[column] ? from[column] * std::pow (to[column] / from[column], fraction)
                                                  : from[column] + (to[column] - from[column]) * fraction;

    // Under-bias drives the tape harder, over-bias softer.
    const auto biasScale = biasAmount < 0.0f ? 1.0f - 0.5f * biasAmount : 1.0f - 0.4f * biasAmount;
    // At 20 % saturation the drive is 0.2 with no bias, 0.3 at a bias of -1 and 0.12 at +1, which
    // become -6, -3 and -8.4 dB below.
    const auto drive = std::clamp (saturationPercent * 0.01f * biasScale, 0.0f, 1.0f);
    const auto wow = std::clamp (wowFlutterPercent * 0.01f, 0.0f, 1.0f);

    settings[driveDb] = 30.0 * static_cast<double> (drive) - 12.0;
    // Needs the blended wowAmount, so it follows the loop. Squaring gives finer control at low
    // settings: 25 % with a wowAmount of 1 yields 0.015 * 0.0625 = 0.0009375.
    settings[wowDepth] = 0.015 * static_cast<double> (wow * wow) * settings[wowAmount];
    settings[mix] = static_cast<double> (std::clamp (mixPercent * 0.01f, 0.0f, 1.0f));
    return settings;
}

void TapeModel::prepare (double baseRate, double oversampledRate)
{
    sampleRate = oversampledRate;
    glideStep = 1.0 - std::exp (-1.0 / (glideSeconds * sampleRate));
    // The factor 4 takes the oversampled rate to be four times the base rate. At 48 kHz this is
    // 1152 samples, or 288 at the base rate, so the delay is a whole number of samples at both
    // rates.
    centreDelay = static_cast<float> (4 * centreDelayFor (baseRate));
    maxModulation = static_cast<float> (maxModulationSeconds * sampleRate);

    const auto length = static_cast<size_t> (std::ceil (maxModulation + centreDelay)) + 8;

    for (auto& line : delayLines)
        line.assign (length, 0.0f);

    outputBand.setLowPass (110.0, sampleRate);
    inputBand.setLowPass (140.0, sampleRate);
    dcBlock.setHighPass (5.0, sampleRate);
    designFilters();
    clear();
}

void TapeModel::clear() noexcept
{
    for (auto& line : delayLines)
        std::fill (line.begin(), line.end(), 0.0f);

    writeIndex = 0;
    phase1 = phase2 = phase3 = 0.0;
    driftPhase = driftFrom = driftTo = 0.0;
    randomState = randomSeed;
    clearRecordAndPlayback();
}

// Resets the filters and the magnetisation but keeps the delay lines and modulators, so the
// delayed signal runs on without a gap.
void TapeModel::clearRecordAndPlayback() noexcept
{
    for (auto* filter : { &preEmphasis, &deEmphasis, &shelf, &outputBand, &inputBand, &dcBlock })
        filter->clear();

    for (auto* filter : { &subsonic, &bump, &dip, &bandLimit })
        filter->clear();

    for (int c = 0; c < 2; ++c)
        magnetisation[c] = lastField[c] = 0.0;
}

void TapeModel::setTarget (const Settings& newTarget, bool jump) noexcept
{
    target = newTarget;

    if (jump)
    {
        current = target;
        designFilters();
        gliding = false;
    }
    else
    {
        gliding = true;
    }
}

void TapeModel::designFilters() noexcept
{
    const auto k = 2.0 * sampleRate;
    const auto tau = current[emphasisTime];
    // Pre-emphasis is (1 + s tau) / (1 + s tau / 10): unity at low frequencies, rising towards ten
    // times at high ones. De-emphasis swaps numerator and denominator, which makes it the exact
    // inverse, so the two must be changed together.
    preEmphasis.b0 = (1.0 + k * tau) / (1.0 + k * tau / 10.0);
    preEmphasis.b1 = (1.0 - k * tau) / (1.0 + k * tau / 10.0);
    preEmphasis.a1 = (1.0 - k * tau / 10.0) / (1.0 + k * tau / 10.0);
    deEmphasis.b0 = (1.0 + k * tau / 10.0) / (1.0 + k * tau);
    deEmphasis.b1 = (1.0 - k * tau / 10.0) / (1.0 + k * tau);
    deEmphasis.a1 = (1.0 - k * tau) / (1.0 + k * tau);

    subsonic.setHighPass (current[subsonicFrequency], sampleRate, 1.414);
    bump.setPeak (current[bumpFrequency], sampleRate, std::pow (10.0, current[bumpGain] / 40.0), 2.0 * current[bumpQ]);
    dip.setPeak (current[dipFrequency], sampleRate, std::pow (10.0, current[dipGain] / 40.0), 2.8);
    bandLimit.setLowPass (std::min (0.45 * sampleRate, current[bandwidth]), sampleRate, 1.1);

    const auto shelfAmount = decibelsToGain (current[shelfGain]);
    // The square root places half the shelf's gain in dB at shelfFrequency, so 6.5 dB gives 3.25
    // dB there. At 0 dB the coefficients become b0 = 1 and b1 = a1, a plain pass-through.
    const auto warped = std::sqrt (shelfAmount) * std::tan (juce::MathConstants<double>::pi * std::min (0.49 * sampleRate, current[shelfFrequency]) / sampleRate) * k;
    shelf.b0 = (shelfAmount * k + warped) / (k + warped);
    shelf.b1 = (warped - shelfAmount * k) / (k + warped);
    shelf.a1 = (warped - k) / (k + warped);

    hysteresisReversibility = current[reversibility];

    const auto reference = decibelsToGain (current[referenceLevel] - 18.0);
    const auto drive = decibelsToGain (current[driveDb]);
    const auto slope = 0.338 * current[reversibility] - 0.0019;
    fieldGain = static_cast<float> (fieldShape (current[reversibility]) * drive / reference);
    recordGain = std::pow (drive, 0.6) / (reference * 1.9952623149688795);

    const auto scaledField = slope * static_cast<double> (fieldGain);
    // For small fields this is about 1 / scaledField, undoing the field gain; for large ones it
    // levels off at 0.35, so a saturated signal is not scaled away.
    outputScale = static_cast<float> (std::sqrt ((0.35 * scaledField) * (0.35 * scaledField) + 1.0) / scaledField);
}

void TapeModel::glide() noexcept
{
    auto moved = false;

    for (size_t column = 0; column < numColumns; ++column)
    {
        const auto rule = glideRules[column];
        auto& value = current[column];
        const auto aim = target[column];

        if (rule.kind == Glide::geometric)
        {
            // Needs aim and value both above zero.
            const auto logRatio = std::log (aim / value);

            if (std::abs (logRatio) > rule.threshold)
            {
                value *= std::pow (aim / value, glideStep);
                moved = true;
            }
            else
            {
                value = aim;
            }
        }
        else if (rule.kind == Glide::linear)
        {
            if (std::abs (aim - value) > rule.threshold)
            {
                value += (aim - value) * glideStep;
                moved = true;
            }
            else
            {
                value = aim;
            }
        }
    }

    gliding = moved;
    // Runs even when nothing moved, because columns that have just snapped to their targets still
    // have to reach the coefficients.
    designFilters();
}

double TapeModel::nextDriftValue() noexcept
{
    constexpr std::uint64_t mask48 = (std::uint64_t { 1 } << 48) - 1;
    randomState = (randomState * 25214903917ull + 11ull) & mask48;
    const auto bits = static_cast<std::uint32_t> (randomState >> 16);
    return 2.0 * static_cast<double> (bits) / 4294967296.0 - 1.0;
}

// Returns the wobble as a delay offset. Dividing each depth by its angular rate makes the peak
// speed deviation share * depth whatever the rate. With depth 0.0009375 and speed 1, the 0.55 Hz
// sine reaches 0.45 * 0.0009375 / (2 pi * 0.55), about 0.12 ms.
double TapeModel::modulationSeconds (double depth) const noexcept
{
    const auto speed = current[transportSpeed];
    const double phases[3] { phase1, phase2, phase3 };
    auto seconds = 0.0;

    for (size_t i = 0; i < 3; ++i)
        seconds += wowShares[i] * depth / (juce::MathConstants<double>::twoPi * wowRatesHz[i] * speed) * std::sin (phases[i]);

    // A half cosine from driftFrom to driftTo has zero slope at both ends, so the segments join
    // without a jump in pitch.
    const auto drift = driftFrom + (driftTo - driftFrom) * (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * driftPhase));
    return seconds + driftShare * depth * (driftSeconds / speed) / juce::MathConstants<double>::pi * drift;
}

void TapeModel::advanceModulators() noexcept
{
    const auto speed = current[transportSpeed];
    double* phases[3] { &phase1, &phase2, &phase3 };

    for (size_t i = 0; i < 3; ++i)
    {
        auto& phase = *phases[i];
        phase += juce::MathConstants<double>::twoPi * wowRatesHz[i] * speed / sampleRate;

        if (phase >= juce::MathConstants<double>::twoPi)
            phase -= juce::MathConstants<double>::twoPi;
    }

    driftPhase += speed / (driftSeconds * sampleRate);

    if (driftPhase >= 1.0)
    {
        driftPhase -= 1.0;
        driftFrom = driftTo;
        driftTo = nextDriftValue();
    }
}

// Advances the magnetisation with midpoint steps from the last field to the new one. A change of
// 1.5 takes ceil(2.5) = 3 steps of 0.5; beyond 2.4 the count stays at 4 and the steps grow. No
// change gives one step of 0, which leaves m as it was.
double TapeModel::magnetise (double field, int channel) noexcept
{
    const auto c = hysteresisReversibility;
    const auto previousField = lastField[channel];
    auto m = magnetisation[channel];

    const auto fieldChange = field - previousField;
    const auto direction = fieldChange >= 0.0 ? 1.0 : -1.0;
    const auto numSteps = std::clamp (static_cast<int> (std::ceil (std::abs (fieldChange) / largestFieldStep)), 1, mostFieldSteps);
    const auto step = fieldChange / static_cast<double> (numSteps);

    const auto slope = [c, direction] (double h, double mx)
    {
        const auto x = h + coupling * mx;
        double langevin, langevinSlope;

        // Near zero coth(x) and 1 / x both grow without bound, so the limits x / 3 and 1 / 3 are
        // used.
        if (std::abs (x) < 0.0001)
        {
            langevin = x / 3.0;
            langevinSlope = 1.0 / 3.0;
        }
        else
        {
            const auto coth = 1.0 / std::tanh (x);
            langevin = coth - 1.0 / x;
            langevinSlope = 1.0 / (x * x) - coth * coth + 1.0;
        }

        const auto anhysteretic = saturation * langevin;
        const auto anhystereticSlope = saturation * langevinSlope;
        const auto distance = anhysteretic - mx;
        auto denominator = direction * pinning * (1.0 - c) - coupling * distance;

        if (std::abs (denominator) < smallestDenominator)
            denominator = denominator >= 0.0 ? smallestDenominator : -smallestDenominator;

        // The irreversible part counts only when the field moves m towards the anhysteretic curve;
        // otherwise it would turn negative just after a reversal.
        const auto irreversible = direction * distance > 0.0 ? (1.0 - c) * distance / denominator : 0.0;
        return (c * anhystereticSlope + irreversible) / (1.0 - c * coupling * anhystereticSlope);
    };

    for (int s = 0; s < numSteps; ++s)
    {
        const auto k1 = slope (previousField + static_cast<double> (s) * step, m);
        const auto halfway = m + 0.5 * step * k1;
        const auto k2 = slope (previousField + (static_cast<double> (s) + 0.5) * step, halfway);
        m += step * k2;
    }

    // A not-a-number would otherwise pass through the clamp and stay in the magnetisation for
    // good.
    if (! std::isfinite (m))
        m = 0.0;

    m = std::clamp (m, -saturation, saturation);
    magnetisation[channel] = m;
    lastField[channel] = field;
    return m;
}

double TapeModel::processWet (double input, int c) noexcept
{
    // Record stage: soft input saturation, then pre-emphasis.
    const auto recorded = input * recordGain;
    const auto inputLow = inputBand.process (recorded, c);
    // Replaces the low band by its soft-clipped version. The 0.006 shifts the curve off centre so
    // the two half-waves saturate differently; normalisedTanh() with the same resting point still
    // maps silence to 0.
    const auto v = recorded + std::tanh (inputLow) - inputLow + 0.006;
    // Dividing by recordGain restores the level, so that gain sets only how hard the curve is
    // driven.
    const auto emphasised = preEmphasis.process (normalisedTanh (v, 0.7, 0.006) / recordGain, c);

    const auto scaledField = static_cast<float> (emphasised) * fieldGain;
    const auto field = fieldLimit * std::tanh (static_cast<double> (scaledField) / fieldLimit);
    const auto m = magnetise (field, c);

    // Playback stage.
    auto p = static_cast<double> (static_cast<float> (m / saturation) * outputScale);
    p = deEmphasis.process (p, c);
    p = subsonic.process (p, c);
    p = bump.process (p, c);
    p = dip.process (p, c);
    p = bandLimit.process (p, c);
    p = shelf.process (p, c);

    const auto outputLow = outputBand.process (p, c);
    const auto u = p + std::tanh (0.9 * outputLow) / 0.9 - outputLow + 0.01;
    return dcBlock.process (normalisedTanh (u, 0.4, 0.01), c);
}

float TapeModel::readDelayed (const std::vector<float>& line, float delay) const noexcept
{
    const auto length = static_cast<int> (line.size());
    const auto at = [&] (int samplesBack)
    {
        auto index = writeIndex - samplesBack;

        if (index < 0)
            index += length;

        return line[static_cast<size_t> (index)];
    };

    const auto whole = static_cast<int> (std::floor (delay));

    // A whole delay needs no interpolation, which is the case whenever the modulation is 0.
    if (static_cast<float> (whole) == delay)
        return at (whole);

    // Cubic interpolation through four samples: q runs from the older neighbour y1 to the newer
    // y2. A delay of 1152.25 gives q = 0.75, three quarters of the way to the sample 1152 back.
    const auto q = static_cast<float> (whole + 1) - delay;
    const auto y0 = at (whole + 2), y1 = at (whole + 1), y2 = at (whole), y3 = at (whole - 1);
    const auto c1 = 0.5f * (y2 - y0);
    const auto c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const auto c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
    return ((c3 * q + c2) * q + c1) * q + y1;
}

void TapeModel::process (float* const* channels, int numChannels, int numSamples, float tapeOnStart, float tapeOnEnd) noexcept
{
    const auto active = tapeOnStart > 0.0f || tapeOnEnd > 0.0f;
    const auto length = static_cast<int> (delayLines[0].size());
    const auto centre = static_cast<int> (centreDelay);

    for (int j = 0; j < numSamples; ++j)
    {
        if (gliding)
            glide();

        // Reaches tapeOnEnd on the last sample: from 0 to 1 over four samples it takes 0.25, 0.5,
        // 0.75 and 1.
        const auto switchAmount = tapeOnStart + (tapeOnEnd - tapeOnStart) * static_cast<float> (j + 1) / static_cast<float> (numSamples);
        const auto depth = static_cast<double> (switchAmount) * current[wowDepth];
        const auto modulation = depth > 0.0 ? static_cast<float> (modulationSeconds (depth) * sampleRate) : 0.0f;
        advanceModulators();

        // tanh keeps the swing within maxModulation. The clamp leaves room for readDelayed(),
        // which reaches one sample newer and two older than the whole delay.
        const auto delay = std::clamp (std::tanh (modulation / maxModulation) * maxModulation + centreDelay,
                                       3.0f, static_cast<float> (length - 4));

        for (int c = 0; c < numChannels; ++c)
        {
            auto& line = delayLines[c];
            const auto x = channels[c][j];
            line[static_cast<size_t> (writeIndex)] = x;
            const auto delayed = readDelayed (line, delay);

            // With the tape off the output is still delayed by centreDelay, so switching does not
            // change the latency.
            if (! active)
            {
                channels[c][j] = delayed;
                continue;
            }

            const auto wet = static_cast<float> (processWet (static_cast<double> (delayed), c));
            // The dry signal takes the fixed centre delay, the point the wet signal wobbles
            // around, so the two line up in the mix.
            auto dryIndex = writeIndex - centre;

            if (dryIndex < 0)
                dryIndex += length;

            const auto dry = line[static_cast<size_t> (dryIndex)];
            channels[c][j] = dry + (wet - dry) * static_cast<float> (current[mix]) * switchAmount;
        }

        writeIndex = writeIndex + 1 == length ? 0 : writeIndex + 1;
    }
}

} // namespace brannoval
