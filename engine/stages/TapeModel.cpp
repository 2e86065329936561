/*
 * Runs audio through a wow-modulated delay line, a record stage, the magnetic hysteresis and a
 * playback stage, then mixes it with the same audio read at a fixed centre delay. targetFor turns
 * the controls into a row of settings, setTarget jumps or starts a glide to it, and designFilters
 * turns the current row into one SampleDesign of coefficients and gains. process cuts a chunk into
 * spans, prepares a design per sample while gliding or shares one otherwise, and hands them to
 * processSpan. prepare must come first, since it sizes the delay lines and sets the rate that the
 * designs depend on.
 */
#include "engine/stages/TapeModel.h"

#include "engine/dsp/Decibels.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

// Four-wide vectors pass only between helpers that are forced inline, never across a call: GCC's
// note that their ABI differs without AVX does not apply to this file.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace brannoval
{

namespace
{
    // The centre delay exceeds the largest swing by 0.5 ms, so the modulated read stays behind the
    // write position.
    constexpr float centreDelaySeconds = 0.006f;
    constexpr double maxModulationSeconds = 0.0055;
    constexpr double glideSeconds = 0.025;
    // clear puts this seed back, so the drift takes the same course after each clear.
    constexpr std::uint64_t randomSeed = 31390;

    // The magnetic model's saturation, which scales its output.
    constexpr double saturation = 15.9;
    constexpr double fieldLimit = 12.0;

    // Wow and flutter: three sine modulators (rate in Hz at speed 1, share of the depth) and a drift.
    constexpr double wowRatesHz[3] { 0.55, 4.3, 9.7 };
    constexpr double wowShares[3] { 0.45, 0.3, 0.15 };
    constexpr double driftShare = 0.35;
    // One drift segment lasts this long at speed 1; at speed 2 it takes 0.65 s.
    constexpr double driftSeconds = 1.3;

    // Tells targetFor which voicing columns blend by ratio between neighbouring voices. Columns
    // that can be 0 or negative, such as the gains in dB, have to blend linearly, because a ratio
    // to 0 is undefined.
    constexpr bool geometricBlend[TapeModel::numVoicingColumns] {
        true, false, true, false, false, true, true, false, true, true, false, false, true, false
    };

    // A value within these distances of its target takes the target (in logarithms for the
    // geometric columns); wowAmount does not glide, it reaches the sound only through wowDepth.
    constexpr double glideThresholds[TapeModel::numColumns] {
        0.0001,      // emphasisTime
        0.0001,      // referenceLevel
        0.0001,      // bumpFrequency
        0.0001,      // bumpGain
        0.00001,     // bumpQ
        0.0001,      // subsonicFrequency
        0.0001,      // dipFrequency
        0.0001,      // dipGain
        0.0001,      // bandwidth
        0.000001,    // transportSpeed
        0.0,         // wowAmount
        0.00001,     // reversibility
        0.0001,      // shelfFrequency
        0.0001,      // shelfGain
        0.0001,      // driveDb
        0.000000001, // wowDepth
        0.0001,      // mix
    };

    // Frequencies and times glide in equal ratios, everything else in equal steps.
    constexpr size_t geometricColumns[] {
        // Logarithms are taken of these columns, so their values must stay above 0.
        TapeModel::emphasisTime, TapeModel::bumpFrequency, TapeModel::subsonicFrequency, TapeModel::dipFrequency,
        TapeModel::bandwidth, TapeModel::shelfFrequency
    };

    // Apart from wowAmount, a column has to stand in one of the two lists, or a glide would leave
    // it at its old value. The transport speed is blended by ratio between voices but glides
    // linearly.
    constexpr size_t linearColumns[] {
        TapeModel::referenceLevel, TapeModel::bumpGain, TapeModel::bumpQ, TapeModel::dipGain, TapeModel::transportSpeed,
        TapeModel::reversibility, TapeModel::shelfGain, TapeModel::driveDb, TapeModel::wowDepth, TapeModel::mix
    };

    // Shape of the field gain against the reversibility.
    constexpr double shapePoints[][2] {
        { 0.55, 1.0 }, { 0.6, 1.15 }, { 0.65, 1.25 }, { 0.7, 1.335 }, { 0.75, 1.42 }, { 0.8, 1.46 }, { 0.9, 1.46 }, { 0.95, 1.43 }
    };

    // Reads the curve by straight lines between its points and holds the end values outside them.
    // For 0.62 the neighbours are 0.6 and 0.65, the fraction is 0.4 and the result 1.15 + 0.1 *
    // 0.4 = 1.19. The search takes the first point not below the input, so the points must stay in
    // rising order.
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

    /** A soft saturation tanh(drive x), moved so that it rests at 0 for the input restingPoint and
        scaled to unit slope there. */
    struct RestingSaturation
    {
        RestingSaturation (double newDrive, double restingPoint) noexcept
            :
            drive (newDrive),
            rest (std::tanh (drive * restingPoint)), scale (1.0 / (drive * (1.0 - rest * rest)))
        {
        }

        template<typename Vector>
        BRANNOVAL_ALWAYS_INLINE Vector operator() (Vector x) const noexcept
        {
            // The slope of tanh(drive x) at the resting point is drive (1 - rest^2), and scale is
            // its inverse. Small signals around the resting point therefore pass with a gain of 1.
            return (lanes::tanh (lanes::splat<Vector> (drive) * x) - lanes::splat<Vector> (rest)) * lanes::splat<Vector> (scale);
        }

        // The declaration order matters: members are initialised in this order, and rest is
        // computed from drive, scale from rest.
        double drive, rest, scale;
    };

    /** Where the wow modulation is taken afresh: once per base-rate sample, and at a span's end. */
    bool isKeySample (int j, int length) noexcept
    {
        // With an interval of 4 and a span of 10 samples, the key samples are 3, 7 and 9.
        // traceModulators fills its trace at these samples alone, so modulatedDelays has to step
        // through the same ones.
        return j % TapeModel::glideDesignInterval == TapeModel::glideDesignInterval - 1 || j == length - 1;
    }

    // The resting points must equal the offsets that recordSpan (0.006) and playbackSpan (0.01)
    // add before the saturation; otherwise silence would come out as a constant offset. Working
    // off centre bends the two half-waves differently, which gives even harmonics.
    const RestingSaturation recordSaturation { 0.7, 0.006 };
    const RestingSaturation outputSaturation { 0.4, 0.01 };
} // namespace

// One row per tape type, in the column order of Settings. targetFor blends neighbouring rows, so
// the order of the rows also decides what lies between two types. Columns marked in geometricBlend
// must not hold 0.
const std::array<TapeModel::Voicing, TapeModel::numTapeTypes> TapeModel::voices { {
    { 0.00012, 4.0, 55.0, 3.0, 1.2, 28.0, 110.0, -1.0, 13500.0, 0.8, 2.0, 0.62, 10000.0, 0.0 },
    { 0.00007, 7.0, 18.0, 3.0, 0.8, 7.0, 90.0, -1.0, 11500.0, 0.5, 1.4, 0.6, 10000.0, 0.0 },
    { 0.00005, 10.0, 30.0, 3.0, 0.9, 10.0, 180.0, -0.3, 60000.0, 1.0, 1.0, 0.64, 10000.0, 0.0 },
    { 0.000025, 12.0, 55.0, 2.9, 0.8, 16.0, 200.0, 0.0, 70000.0, 2.0, 0.8, 0.95, 9000.0, 6.5 },
} };

TapeModel::TapeModel()
{
    // Starts on the first voice with current equal to target and the logarithms matching, so
    // nothing glides until setTarget asks for it.
    target = current = targetFor (0.0f, 0.0f, 0.0f, 0.0f, 100.0f);

    for (const auto column : geometricColumns)
        targetLog[column] = currentLog[column] = std::log (current[column]);
}

int TapeModel::centreDelayFor (double baseRate) noexcept
{
    // Rounded at the base rate before prepare multiplies it by the oversampling factor, so the
    // delay is a whole number of samples at both rates. At 44100 Hz, 264.6 becomes 265.
    return static_cast<int> (std::lround (static_cast<double> (centreDelaySeconds) * baseRate));
}

TapeModel::Settings TapeModel::targetFor (float tapeTypePosition, float saturationPercent, float biasAmount,
                                          float wowFlutterPercent, float mixPercent) noexcept
{
    Settings settings {};

    const auto position = std::clamp (tapeTypePosition, 0.0f, static_cast<float> (numTapeTypes - 1));
    // Held one below the last row so that lower + 1 exists. At the top position, 3, lower is 2 and
    // the fraction 1, which gives the last row.
    const auto lower = std::min (static_cast<int> (std::floor (position)), numTapeTypes - 2);
    const auto fraction = static_cast<double> (position - static_cast<float> (lower));
    const auto& from = voices[static_cast<size_t> (lower)];
    const auto& to = voices[static_cast<size_t> (lower + 1)];

    // Halfway between the first two voices the reference level is 5.5, the mean of 4 and 7, while
    // the bump frequency is 55 * (18 / 55)^0.5, about 31.5 Hz.
    for (size_t column = 0; column < numVoicingColumns; ++column)
        settings[column] = geometricBlend[column] ? from[column] * std::pow (to[column] / from[column], fraction)
                                                  : from[column] + (to[column] - from[column]) * fraction;

    // Under-bias drives the tape harder, over-bias softer.
    const auto biasScale = biasAmount < 0.0f ? 1.0f - 0.5f * biasAmount : 1.0f - 0.4f * biasAmount;
    // A saturation of 50 % gives a drive of 0.75 at a bias of -1 and 0.3 at +1, which the next
    // step maps to 10.5 dB and -3 dB. The clamp keeps driveDb between -12 and 18, so under-bias
    // adds nothing at full saturation.
    const auto drive = std::clamp (saturationPercent * 0.01f * biasScale, 0.0f, 1.0f);
    const auto wow = std::clamp (wowFlutterPercent * 0.01f, 0.0f, 1.0f);

    settings[driveDb] = 30.0 * static_cast<double> (drive) - 12.0;
    // The square gives fine control near 0: at 50 % the depth is a quarter of the full one,
    // 0.00375 times the voice's wowAmount.
    settings[wowDepth] = 0.015 * static_cast<double> (wow * wow) * settings[wowAmount];
    settings[mix] = static_cast<double> (std::clamp (mixPercent * 0.01f, 0.0f, 1.0f));
    return settings;
}

// Sets all that depends on the rate, then designs the filters and clears the state. The rate and
// omegaPerHz come first because the designs use them, and centreDelay must be set before clear
// copies it into lastDelay. current and target are left as they are.
void TapeModel::prepare (double baseRate, double oversampledRate)
{
    sampleRate = oversampledRate;
    omegaPerHz = juce::MathConstants<double>::twoPi / sampleRate;

    for (size_t i = 0; i < 3; ++i)
        waveStepPerSpeed[i] = omegaPerHz * wowRatesHz[i];

    driftStepPerSpeed = 1.0 / (driftSeconds * sampleRate);
    // Entry k is the share of the remaining distance covered in k samples. One step of k samples
    // lands where k single steps would, so glide may be called at uneven intervals.
    for (size_t k = 0; k < glideSteps.size(); ++k)
        glideSteps[k] = 1.0 - std::exp (-static_cast<double> (k) / (glideSeconds * sampleRate));
    centreDelay = static_cast<float> (Oversampler::factor * centreDelayFor (baseRate));
    maxModulation = static_cast<float> (maxModulationSeconds * sampleRate);

    // Room for the longest modulated delay plus a margin for the four-point read. At an
    // oversampled rate of 192 kHz the swing alone is 1056 samples.
    const auto length = static_cast<size_t> (std::ceil (maxModulation + centreDelay)) + 8;

    for (auto& line : delayLines)
        line.assign (length, 0.0f);

    // These three filters keep fixed corners whatever the voice, so designFilters does not touch
    // them.
    outputBand.setLowPass (110.0, sampleRate);
    inputBand.setLowPass (140.0, sampleRate);
    dcBlock.setHighPass (5.0, sampleRate);
    // designFilters skips settings that have not changed. Forgetting the designed values makes it
    // build the coefficients for the new rate even when the settings are the same.
    designedFrom = {};
    designFilters();
    clear();
}

// Resets the signal state only: the settings, their glide and the designs stay. Both ends of the
// drift start at 0, so its first segment is still. The modulator sines need no reset, because
// startModulators derives them from the phases.
void TapeModel::clear() noexcept
{
    for (auto& line : delayLines)
        std::fill (line.begin(), line.end(), 0.0f);

    writeIndex = 0;
    lastDelay = centreDelay;
    phase1 = phase2 = phase3 = 0.0;
    driftPhase = driftFrom = driftTo = 0.0;
    randomState = randomSeed;
    clearRecordAndPlayback();
}

// Resets the filters and the magnetisation but leaves the delay lines, the write index and the wow
// phases running.
void TapeModel::clearRecordAndPlayback() noexcept
{
    for (auto* filter : { &preEmphasis, &deEmphasis, &shelf, &outputBand, &inputBand, &dcBlock })
        filter->clear();

    for (auto* filter : { &subsonic, &bump, &dip, &bandLimit })
        filter->clear();

    hysteresis.clear();
}

void TapeModel::setTarget (const Settings& newTarget, bool jump) noexcept
{
    // The logarithms of the aims are taken once here, so that glide needs no logarithm of its own.
    target = newTarget;

    for (const auto column : geometricColumns)
        targetLog[column] = std::log (target[column]);

    if (jump)
    {
        current = target;
        currentLog = targetLog;
        designFilters();
        gliding = false;
    }
    else
    {
        // Set even when the new target equals the current row; the first call of glide then finds
        // nothing to move and ends the glide.
        gliding = true;
    }
}

// Blends two designs field by field: a share of 0 gives a, 1 gives b. The coefficient pairs (a1,
// a2) of stable biquads form a triangle, which is convex, so a blend of two stable filters is
// stable too. A field added to SampleDesign has to be added here, or the blended samples would
// keep what an earlier span left in it.
void TapeModel::SampleDesign::between (const SampleDesign& a, const SampleDesign& b, double share, SampleDesign& into) noexcept
{
    const auto lanesShare = lanes::broadcast (share);
    const auto mix = [&] (Lanes x, Lanes y)
    { return x + (y - x) * lanesShare; };
    const auto firstOrder = [&] (const StereoFirstOrder::Coefficients& x, const StereoFirstOrder::Coefficients& y, StereoFirstOrder::Coefficients& c)
    {
        c.b0 = mix (x.b0, y.b0);
        c.b1 = mix (x.b1, y.b1);
        c.a1 = mix (x.a1, y.a1);
    };
    const auto biquad = [&] (const StereoBiquad::Coefficients& x, const StereoBiquad::Coefficients& y, StereoBiquad::Coefficients& c)
    {
        c.b0 = mix (x.b0, y.b0);
        c.b1 = mix (x.b1, y.b1);
        c.b2 = mix (x.b2, y.b2);
        c.a1 = mix (x.a1, y.a1);
        c.a2 = mix (x.a2, y.a2);
    };
    const auto value = [share] (auto x, auto y)
    { return x + (y - x) * static_cast<decltype (x)> (share); };

    firstOrder (a.preEmphasis, b.preEmphasis, into.preEmphasis);
    firstOrder (a.deEmphasis, b.deEmphasis, into.deEmphasis);
    firstOrder (a.shelf, b.shelf, into.shelf);
    biquad (a.subsonic, b.subsonic, into.subsonic);
    biquad (a.bump, b.bump, into.bump);
    biquad (a.dip, b.dip, into.dip);
    biquad (a.bandLimit, b.bandLimit, into.bandLimit);
    into.recordGain = value (a.recordGain, b.recordGain);
    into.inverseRecordGain = value (a.inverseRecordGain, b.inverseRecordGain);
    into.reversibility = value (a.reversibility, b.reversibility);
    into.mix = value (a.mix, b.mix);
    into.wowDepth = value (a.wowDepth, b.wowDepth);
    into.transportSpeed = value (a.transportSpeed, b.transportSpeed);
    into.fieldGain = value (a.fieldGain, b.fieldGain);
    into.outputScale = value (a.outputScale, b.outputScale);
}

// Rebuilds just those parts whose settings differ from the ones last designed. Exact comparison
// works because glide puts a value precisely on its target once it is close, after which the part
// is left alone.
void TapeModel::designFilters() noexcept
{
    auto& from = designedFrom;

    if (current[emphasisTime] != from.emphasisTime)
        designEmphasis();

    if (current[subsonicFrequency] != from.subsonicFrequency)
    {
        from.subsonicFrequency = current[subsonicFrequency];
        auto& angle = from.subsonicAngle;
        angle.moveTo (omegaPerHz * from.subsonicFrequency);
        design.subsonic.setHighPassFrom (angle.getCosine(), angle.getSine() * (1.0 / 1.414));
    }

    if (current[bumpFrequency] != from.bumpFrequency || current[bumpGain] != from.bumpGain || current[bumpQ] != from.bumpQ)
    {
        // This test has to come before bumpGain is stored below, or the change would go unnoticed.
        // The amplitude is the square root of the gain at the peak: 3 dB gives 10^(1.5 / 20),
        // about 1.19. The dip and the shelf follow the same order.
        if (current[bumpGain] != from.bumpGain)
        {
            from.bumpAmplitude = decibelsToGain (current[bumpGain] / 2.0);
            from.bumpInverseAmplitude = 1.0 / from.bumpAmplitude;
        }

        from.bumpFrequency = current[bumpFrequency];
        from.bumpGain = current[bumpGain];
        from.bumpQ = current[bumpQ];
        auto& angle = from.bumpAngle;
        angle.moveTo (omegaPerHz * from.bumpFrequency);
        design.bump.setPeakFrom (angle.getCosine(), angle.getSine() / (2.0 * from.bumpQ), from.bumpAmplitude, from.bumpInverseAmplitude);
    }

    if (current[dipFrequency] != from.dipFrequency || current[dipGain] != from.dipGain)
    {
        if (current[dipGain] != from.dipGain)
        {
            from.dipAmplitude = decibelsToGain (current[dipGain] / 2.0);
            from.dipInverseAmplitude = 1.0 / from.dipAmplitude;
        }

        from.dipFrequency = current[dipFrequency];
        from.dipGain = current[dipGain];
        auto& angle = from.dipAngle;
        angle.moveTo (omegaPerHz * from.dipFrequency);
        // As with the bump, the second argument is sin / (2 Q); the fixed 2.8 makes Q 1.4.
        design.dip.setPeakFrom (angle.getCosine(), angle.getSine() * (1.0 / 2.8), from.dipAmplitude, from.dipInverseAmplitude);
    }

    // Capped below half the rate before the comparison, so a bandwidth gliding above the cap
    // causes no new design. At 88.2 kHz the cap is 39690 Hz, and the voices with 60000 and 70000
    // Hz share one filter.
    const auto bandLimitHz = std::min (0.45 * sampleRate, current[bandwidth]);

    if (bandLimitHz != from.bandLimit)
    {
        from.bandLimit = bandLimitHz;
        auto& angle = from.bandLimitAngle;
        angle.moveTo (omegaPerHz * bandLimitHz);
        design.bandLimit.setLowPassFrom (angle.getCosine(), angle.getSine() * (1.0 / 1.1));
    }

    if (current[shelfGain] != from.shelfGain || current[shelfFrequency] != from.shelfFrequency)
    {
        if (current[shelfGain] != from.shelfGain)
            from.shelfAmount = decibelsToGain (current[shelfGain]);

        from.shelfGain = current[shelfGain];
        from.shelfFrequency = current[shelfFrequency];

        // W = sqrt(g) tan(pi f / fs) K, the tangent from the tracked half angle.
        auto& angle = from.shelfAngle;
        // The tangent grows without bound as the angle nears pi / 2, so the frequency is held to
        // 0.49 of the rate.
        angle.moveTo (juce::MathConstants<double>::pi * std::min (0.49 * sampleRate, from.shelfFrequency) / sampleRate);
        const auto k = 2.0 * sampleRate;
        const auto amount = from.shelfAmount;
        const auto warped = std::sqrt (amount) * (angle.getSine() / angle.getCosine()) * k;
        // The lows keep a gain of 1 and the highs approach the shelf amount. At 0 dB the amount is
        // 1, b0 becomes 1 and b1 equals a1, so the filter passes the signal unchanged.
        design.shelf.set ((amount * k + warped) / (k + warped), (warped - amount * k) / (k + warped), (warped - k) / (k + warped));
    }

    if (current[referenceLevel] != from.referenceLevel || current[driveDb] != from.driveDb || current[reversibility] != from.reversibility)
        designGains();

    // Plain copies with no design cost, so they need no comparison.
    design.mix = current[mix];
    design.wowDepth = current[wowDepth];
    design.transportSpeed = current[transportSpeed];
}

void TapeModel::designEmphasis() noexcept
{
    // (1 + s tau) / (1 + s tau / 10) and its inverse.
    designedFrom.emphasisTime = current[emphasisTime];
    const auto kTau = 2.0 * sampleRate * designedFrom.emphasisTime;
    const auto inverseShort = 1.0 / (1.0 + kTau / 10.0);
    const auto inverseLong = 1.0 / (1.0 + kTau);
    // The de-emphasis swaps numerator and denominator, so the pair cancels when nothing lies
    // between. The pre-emphasis lifts the highest frequencies up to tenfold, which makes the
    // magnetic stage saturate on highs first.
    design.preEmphasis.set ((1.0 + kTau) * inverseShort, (1.0 - kTau) * inverseShort, (1.0 - kTau / 10.0) * inverseShort);
    design.deEmphasis.set ((1.0 + kTau / 10.0) * inverseLong, (1.0 - kTau / 10.0) * inverseLong, (1.0 - kTau) * inverseLong);
}

// Derives the level-dependent values from the reference level, the drive and the reversibility.
// Called by designFilters when one of the three has changed; the powers for the other two levels
// are kept in designedFrom.
void TapeModel::designGains() noexcept
{
    auto& from = designedFrom;

    if (current[referenceLevel] != from.referenceLevel)
    {
        from.referenceLevel = current[referenceLevel];
        from.reference = decibelsToGain (from.referenceLevel - 18.0);
    }

    if (current[driveDb] != from.driveDb)
    {
        // drive^0.6 = 10^(0.6 driveDb / 20).
        from.driveDb = current[driveDb];
        from.drive = decibelsToGain (from.driveDb);
        from.drivePower = decibelsToGain (0.6 * from.driveDb);
    }

    from.reversibility = current[reversibility];
    design.reversibility = from.reversibility;

    const auto slope = 0.338 * from.reversibility - 0.0019;
    design.fieldGain = static_cast<float> (fieldShape (from.reversibility) * from.drive / from.reference);

    // The last factor is 10^(6 / 20).
    design.recordGain = from.drivePower / (from.reference * 1.9952623149688795);
    design.inverseRecordGain = 1.0 / design.recordGain;

    const auto scaledField = slope * static_cast<double> (design.fieldGain);
    // Makes up for the field gain. While scaledField is small the result is close to 1 /
    // scaledField and undoes the gain; for large values it levels off at 0.35. A scaledField of 1
    // gives about 1.06, one of 10 about 0.364.
    design.outputScale = static_cast<float> (std::sqrt ((0.35 * scaledField) * (0.35 * scaledField) + 1.0) / scaledField);
}

// Moves the current row towards the target by the share step of the remaining distance. It changes
// settings only, so designFilters must follow before the new values can be heard.
void TapeModel::glide (double step) noexcept
{
    auto moved = false;

    for (const auto column : geometricColumns)
    {
        auto& value = current[column];

        if (value == target[column])
            continue;

        // value x (aim / value)^step = value x e^(step ln(aim / value)), kept in logarithms. The
        // exponent stays below 0.0015 (four samples' glide across the widest ratio, e^1.65), so the
        // series to its fourth power gives the factor to rounding.
        auto& logValue = currentLog[column];
        const auto logRatio = targetLog[column] - logValue;

        if (std::abs (logRatio) > glideThresholds[column])
        {
            const auto exponent = logRatio * step;
            logValue += exponent;
            value *= 1.0 + exponent * (1.0 + exponent * 0.5 * (1.0 + exponent * (1.0 / 3.0) * (1.0 + exponent * 0.25)));
            moved = true;
        }
        else
        {
            // Value and logarithm are set together, since process rebuilds gliding values from the
            // logarithm.
            value = target[column];
            logValue = targetLog[column];
        }
    }

    for (const auto column : linearColumns)
    {
        auto& value = current[column];
        const auto aim = target[column];

        if (value == aim)
            continue;

        if (std::abs (aim - value) > glideThresholds[column])
        {
            value += (aim - value) * step;
            moved = true;
        }
        else
        {
            value = aim;
        }
    }

    // Stays true while some column is still on its way. The call that puts the last column on its
    // target ends the glide, and the caller still designs once for those final values.
    gliding = moved;
}

double TapeModel::nextDriftValue() noexcept
{
    constexpr std::uint64_t mask48 = (std::uint64_t { 1 } << 48) - 1;
    // A linear congruential step modulo 2^48. The product may overflow 64 bits, but the mask keeps
    // only the low 48, which wrap-around leaves correct. The output takes the upper 32 of them,
    // because the low bits of such a generator repeat after short periods, and maps them to -1 up
    // to just under 1.
    randomState = (randomState * 25214903917ull + 11ull) & mask48;
    const auto bits = static_cast<std::uint32_t> (randomState >> 16);
    return 2.0 * static_cast<double> (bits) / 4294967296.0 - 1.0;
}

// Computes the sines and cosines afresh from the phases. rotate then carries them forward, so its
// rounding errors build up over no more than one chunk. The drift phase of 0 to 1 becomes half a
// turn, 0 to pi.
void TapeModel::startModulators() noexcept
{
    const Lanes angles[2] { Lanes { phase1, phase2 }, Lanes { phase3, juce::MathConstants<double>::pi * driftPhase } };

    for (size_t p = 0; p < 2; ++p)
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            modulators.sines[p][lane] = std::sin (angles[p][lane]);
            modulators.cosines[p][lane] = std::cos (angles[p][lane]);
        }

        modulators.pendingSteps[p] = Lanes {};
    }
}

[[gnu::always_inline]] inline void TapeModel::Modulators::rotate (size_t pair, Lanes step) noexcept
{
    auto& last = lastSteps[pair];

    // The sine and cosine of the step are kept for as long as the step stays the same, as it does
    // at a constant transport speed. A lane with an unchanged step is skipped.
    if (step[0] != last[0] || step[1] != last[1])
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            if (step[lane] == last[lane])
                continue;

            double sineOfStep = 0.0, cosineOfStep = 1.0;
            SineTracker::sineAndCosineOfStep (step[lane], sineOfStep, cosineOfStep);
            stepSines[pair][lane] = sineOfStep;
            stepCosines[pair][lane] = cosineOfStep;
        }

        last = step;
    }

    auto& sine = sines[pair];
    auto& cosine = cosines[pair];
    // The angle sums: sin(a + s) = sin a cos s + cos a sin s, and likewise for the cosine. The new
    // sine waits in its own variable because the cosine still needs the old one.
    const auto nextSine = sine * stepCosines[pair] + cosine * stepSines[pair];
    cosine = cosine * stepCosines[pair] - sine * stepSines[pair];
    sine = nextSine;
}

// Advances the wow phases by one step per sample, scaled by the transport speed, and records the
// sines at the key samples. It must run for each span, even with followSines false, so that the
// wow has moved on in time when it is next heard.
void TapeModel::traceModulators (const SampleDesign* designs, int designStride, int length, bool followSines,
                                 ModulatorTrace& trace) noexcept
{
    // Two pairs of phases: the first two waves, then the third wave and the drift. The drift's
    // phase runs from 0 to 1 and its raised cosine turns at half its angular speed.
    auto phases = modulators;
    Lanes first { phase1, phase2 }, second { phase3, driftPhase };
    const Lanes firstSteps { waveStepPerSpeed[0], waveStepPerSpeed[1] }, secondSteps { waveStepPerSpeed[2], driftStepPerSpeed };
    const Lanes secondTurns { 1.0, juce::MathConstants<double>::pi };
    const Lanes firstWraps = lanes::broadcast (juce::MathConstants<double>::twoPi), secondWraps { juce::MathConstants<double>::twoPi, 1.0 };

    for (int j = 0; j < length; ++j)
    {
        // Steps are gathered between key samples and applied as one rotation. The recorded values
        // belong to the phase before this sample's own step is added.
        if (followSines && isKeySample (j, length))
        {
            phases.rotate (0, phases.pendingSteps[0]);
            phases.rotate (1, phases.pendingSteps[1] * secondTurns);
            phases.pendingSteps[0] = phases.pendingSteps[1] = Lanes {};
            trace.sines[0][j] = phases.sines[0][0];
            trace.sines[1][j] = phases.sines[0][1];
            trace.sines[2][j] = phases.sines[1][0];
            trace.driftCosines[j] = phases.cosines[1][1];
            trace.driftFroms[j] = driftFrom;
            trace.driftTos[j] = driftTo;
        }

        const auto speed = lanes::broadcast (designs[j * designStride].transportSpeed);
        const auto firstStep = firstSteps * speed, secondStep = secondSteps * speed;
        first += firstStep;
        second += secondStep;
        phases.pendingSteps[0] += firstStep;
        phases.pendingSteps[1] += secondStep;

        // One subtraction is enough, because a step is a tiny part of a turn. The comparison
        // yields a mask, so each lane wraps by itself.
        first = lanes::select (first >= firstWraps, first - firstWraps, first);
        const auto secondWrapped = second >= secondWraps;
        second = lanes::select (secondWrapped, second - secondWraps, second);

        if (secondWrapped[1])
        {
            // A whole turn of the drift: the raised cosine starts again between new values (turning
            // it over now or after its pending steps comes to the same).
            phases.sines[1][1] = -phases.sines[1][1];
            phases.cosines[1][1] = -phases.cosines[1][1];
            // The old end becomes the new start, so the drift stays continuous across the turn;
            // the raised cosine is also flat there, which avoids a kink.
            driftFrom = driftTo;
            driftTo = nextDriftValue();
        }
    }

    modulators = phases;
    phase1 = first[0];
    phase2 = first[1];
    phase3 = second[0];
    driftPhase = second[1];
}

namespace
{
    // Repeats the last sample of an odd span, so that the passes can take the samples in pairs.
    template<typename... Arrays>
    BRANNOVAL_ALWAYS_INLINE void padToPairs (int length, Arrays*... arrays) noexcept
    {
        // Writes one element past the span, which is why the callers' arrays hold maxSpan + 1. The
        // padded results are not used, and only passes without filter state may run on them.
        if ((length & 1) != 0)
            ((arrays[length] = arrays[length - 1]), ...);
    }
} // namespace

// Turns delayed audio into the field for the hysteresis: gain, saturation, gain removed,
// pre-emphasis, field gain and a soft limit. A designStride of 1 takes a design per sample; 0
// makes each index j * designStride point at the same one.
BRANNOVAL_WITH_FMA_CLONE
void TapeModel::recordSpan (Lanes* samples, int length, const SampleDesign* designs, int designStride) noexcept
{
    // Stage by stage over the span: the filters' recursions in their own passes, the saturations,
    // which depend on nothing before them, in passes whose samples overlap freely.
    Lanes low[maxSpan + 1];

    for (int j = 0; j < length; ++j)
    {
        samples[j] *= lanes::broadcast (designs[j * designStride].recordGain);
        low[j] = inputBand.process (samples[j]);
    }

    // Soft input saturation of the low band, then the record saturation; two samples at a time.
    Lanes inverseGains[maxSpan + 1];

    for (int j = 0; j < length; ++j)
        inverseGains[j] = lanes::broadcast (designs[j * designStride].inverseRecordGain);

    padToPairs (length, samples, low, inverseGains);

    for (int j = 0; j < length; j += 2)
    {
        const auto recorded = lanes::join (samples + j), lowBand = lanes::join (low + j);
        // Replaces the low band by its saturated form and leaves the rest alone: a low band of 1
        // loses 1 - tanh(1), about 0.24.
        const auto v = recorded + lanes::tanh (lowBand) - lowBand + lanes::splat<Quads> (0.006);
        lanes::split (recordSaturation (v) * lanes::join (inverseGains + j), samples + j);
    }

    for (int j = 0; j < length; ++j)
        samples[j] = preEmphasis.process (samples[j], designs[j * designStride].preEmphasis);

    // The field into the magnetic model.
    for (int j = 0; j < length; ++j)
        samples[j] = __builtin_convertvector(__builtin_convertvector(samples[j], FloatLanes) * designs[j * designStride].fieldGain, Lanes);

    padToPairs (length, samples);

    // Small fields pass at a gain of 1, and a field of 12 comes out at about 9.1. The bound also
    // keeps the hysteresis model's e^(2h) below e^24, far from overflow.
    for (int j = 0; j < length; j += 2)
        lanes::split (lanes::splat<Quads> (fieldLimit) * lanes::tanh (lanes::join (samples + j) * lanes::splat<Quads> (1.0 / fieldLimit)), samples + j);
}

// Scales the magnetisation back to audio level and runs the playback filters in one pass, since
// each of them needs its own previous output. The saturation can then work on pairs, and the DC
// block comes last because the lopsided curves before it create an offset.
BRANNOVAL_WITH_FMA_CLONE
void TapeModel::playbackSpan (Lanes* samples, int length, const SampleDesign* designs, int designStride) noexcept
{
    Lanes low[maxSpan + 1];

    for (int j = 0; j < length; ++j)
    {
        const auto& d = designs[j * designStride];
        auto p = __builtin_convertvector(__builtin_convertvector(samples[j] / lanes::broadcast (saturation), FloatLanes) * d.outputScale, Lanes);
        p = deEmphasis.process (p, d.deEmphasis);
        p = subsonic.process (p, d.subsonic);
        p = bump.process (p, d.bump);
        p = dip.process (p, d.dip);
        p = bandLimit.process (p, d.bandLimit);
        p = shelf.process (p, d.shelf);
        low[j] = outputBand.process (p);
        samples[j] = p;
    }

    // Soft saturation of the low band, then the output saturation; two samples at a time.
    padToPairs (length, samples, low);

    for (int j = 0; j < length; j += 2)
    {
        const auto p = lanes::join (samples + j), lowBand = lanes::join (low + j);
        // The low band alone is bent, at a slope of 1 for small levels: a low band of 1 becomes
        // tanh(0.9) / 0.9, about 0.8.
        const auto u = p + lanes::tanh (lanes::splat<Quads> (0.9) * lowBand) * lanes::splat<Quads> (1.0 / 0.9) - lowBand + lanes::splat<Quads> (0.01);
        lanes::split (outputSaturation (u), samples + j);
    }

    for (int j = 0; j < length; ++j)
        samples[j] = dcBlock.process (samples[j]);
}

// Reads both channels between samples with a cubic through four points. y[1] lies whole + 1
// samples back and y[2] whole samples back; fraction runs from the first to the second. A delay of
// 10.25 comes in as whole 10 and fraction 0.75, and 11 - 0.75 is 10.25. The newest point is whole
// - 1 back, so a delay of at least 3 stays within samples already written.
[[gnu::always_inline]] inline FloatLanes TapeModel::readDelayed (const float* left, const float* right, int lineLength, int whole, float fraction) const noexcept
{
    // Both channels at once from the same four positions; the oldest lies whole + 2 samples back.
    auto oldest = writeIndex - whole - 2;

    // One wrap is enough: the delay is at most the line's length less 4, so whole + 2 stays below
    // the length.
    if (oldest < 0)
        oldest += lineLength;

    FloatLanes y[4];

    if (oldest + 3 < lineLength)
    {
        // Almost always: the four samples lie together.
        for (size_t k = 0; k < 4; ++k)
            y[k] = FloatLanes { left[static_cast<size_t> (oldest) + k], right[static_cast<size_t> (oldest) + k] };
    }
    else
    {
        for (int k = 0; k < 4; ++k)
        {
            const auto index = static_cast<size_t> (oldest + k < lineLength ? oldest + k : oldest + k - lineLength);
            y[k] = FloatLanes { left[index], right[index] };
        }
    }

    const auto half = FloatLanes { 0.5f, 0.5f };
    // Catmull-Rom coefficients: the curve passes through y[1] and y[2], and its slope there is
    // half the difference of the neighbours on either side, so successive segments join smoothly.
    const auto c1 = half * (y[2] - y[0]);
    const auto c2 = y[0] - FloatLanes { 2.5f, 2.5f } * y[1] + FloatLanes { 2.0f, 2.0f } * y[2] - half * y[3];
    const auto c3 = half * (y[3] - y[0]) + FloatLanes { 1.5f, 1.5f } * (y[1] - y[2]);
    const auto q = FloatLanes { fraction, fraction };
    return ((c3 * q + c2) * q + c1) * q + y[1];
}

void TapeModel::process (float* const* channels, int numChannels, int numSamples, float tapeOnStart, float tapeOnEnd) noexcept
{
    // The modulator sines follow their phases from the start of the chunk.
    const auto modulated = std::max (tapeOnStart, tapeOnEnd) > 0.0f && (current[wowDepth] > 0.0 || (gliding && target[wowDepth] > 0.0));

    if (modulated)
        startModulators();

    // Gliding values follow their logarithms step by step; taken afresh once a chunk, their
    // rounding cannot build up.
    if (gliding)
        for (const auto column : geometricColumns)
            if (current[column] != target[column])
                current[column] = std::exp (currentLog[column]);

    // Spans of samples run stage by stage, so that the independent work of neighbouring samples can
    // overlap. While the voicing glides, each sample of a span is designed first, in order: the
    // voicing glides and is designed every few samples, a few samples' glide at a time, and the
    // coefficients follow in straight lines between, which is as smooth and far cheaper.
    for (int start = 0; start < numSamples;)
    {
        // Asked again for each span, so a glide that ends within a chunk leaves the rest of it to
        // the cheaper branch with a single design.
        if (gliding)
        {
            const auto length = std::min (numSamples - start, maxGlidingSpan);
            auto lastDesigned = -1;
            // designFilters overwrites design in place, so the state at the end of the last span
            // is copied to serve as the starting point of the first blend.
            const auto previous = design;

            for (int j = 0; j < length; ++j)
            {
                // With an interval of 4 and a span of 10, designs are made at samples 3, 7 and 9,
                // for glides of 4, 4 and 2 samples. The last sample is included so that the next
                // span can continue from a true design.
                if ((j + 1) % glideDesignInterval != 0 && j != length - 1)
                    continue;

                if (gliding)
                    glide (glideSteps[static_cast<size_t> (j - lastDesigned)]);

                designFilters();
                const auto& from = lastDesigned < 0 ? previous : glidingDesigns[static_cast<size_t> (lastDesigned)];

                // For the first design at sample 3, samples 0 to 2 take shares of 1/4, 1/2 and 3/4
                // on the way from the previous design.
                for (int k = lastDesigned + 1; k < j; ++k)
                    SampleDesign::between (from, design, static_cast<double> (k - lastDesigned) / (j - lastDesigned), glidingDesigns[static_cast<size_t> (k)]);

                glidingDesigns[static_cast<size_t> (j)] = design;
                lastDesigned = j;
            }

            processSpan (channels, numChannels, start, length, numSamples, tapeOnStart, tapeOnEnd, modulated, glidingDesigns.data(), 1);
            start += length;
        }
        else
        {
            const auto length = std::min (numSamples - start, maxSpan);
            processSpan (channels, numChannels, start, length, numSamples, tapeOnStart, tapeOnEnd, modulated, &design, 0);
            start += length;
        }
    }
}

void TapeModel::modulatedDelays (const SampleDesign* designs, int designStride, int length, const float* switchAmounts,
                                 const ModulatorTrace& trace, float* delays) noexcept
{
    // The modulation is slow (below 20 Hz): it is taken at the key samples, one per base-rate
    // sample, and the delay follows it in straight lines between, from the last span's last delay.
    auto speed = 0.0, driftSwing = 0.0;
    double swings[3] {};
    const auto longest = static_cast<float> (delayLines[0].size() - 4);
    auto previousKey = -1;
    auto previousDelay = lastDelay;

    // The loop leaves at the break below once it has handled the last sample, so the span must
    // hold at least one.
    for (auto j = std::min (glideDesignInterval, length) - 1;; j = std::min (j + glideDesignInterval, length - 1))
    {
        const auto& d = designs[j * designStride];

        if (d.transportSpeed != speed)
        {
            // Each modulator's delay swing per unit of depth: its share over its angular rate.
            speed = d.transportSpeed;

            // The wow is meant as a change of speed, and the delay is its integral, hence the
            // division by the angular rate. At speed 1 the slowest wave swings 0.45 / (2 pi 0.55),
            // about 0.13 s per unit of depth; a depth of 0.0075 makes that roughly 1 ms.
            for (size_t i = 0; i < 3; ++i)
                swings[i] = wowShares[i] / (juce::MathConstants<double>::twoPi * wowRatesHz[i] * speed);

            driftSwing = driftShare * (driftSeconds / speed) / juce::MathConstants<double>::pi;
        }

        const auto depth = static_cast<double> (switchAmounts[j]) * d.wowDepth;
        // Without depth the delay is exactly the centre delay, a whole number, so the wet read
        // meets the dry one.
        auto delay = centreDelay;

        if (depth > 0.0)
        {
            auto swing = 0.0;

            for (size_t i = 0; i < 3; ++i)
                swing += swings[i] * trace.sines[i][j];

            const auto drift = trace.driftFroms[j] + (trace.driftTos[j] - trace.driftFroms[j]) * (0.5 - 0.5 * trace.driftCosines[j]);
            const auto modulation = static_cast<float> ((swing + driftSwing * drift) * depth * sampleRate);

            // Soft-limited to the largest swing.
            const auto softLimited = static_cast<float> (lanes::tanh (static_cast<double> (modulation / maxModulation)));
            // tanh stays within 1, so the swing alone cannot pass the centre delay; the lower
            // bound of 3 keeps room for the cubic at low rates, the upper one for its oldest
            // points.
            delay = std::clamp (softLimited * maxModulation + centreDelay, 3.0f, longest);
        }

        const auto increment = (delay - previousDelay) / static_cast<float> (j - previousKey);

        // At the first key sample previousKey is -1, which stands for the last sample of the span
        // before, so the line runs on across the border.
        for (int k = previousKey + 1; k < j; ++k)
            delays[k] = previousDelay + increment * static_cast<float> (k - previousKey);

        delays[j] = delay;
        previousKey = j;
        previousDelay = delay;

        if (j == length - 1)
            break;
    }

    lastDelay = previousDelay;
}

void TapeModel::runDelayLines (const float* left, const float* right, float* leftLine, float* rightLine, int length,
                               const float* delays, float* leftDry, float* rightDry, Lanes* work) noexcept
{
    // Built without FMA, so that the cubic's products are rounded one by one.
    const auto lineLength = static_cast<int> (delayLines[0].size());
    const auto centre = static_cast<int> (centreDelay);

    for (int j = 0; j < length; ++j)
    {
        // The input is stored before anything is read. For mono both pointers lead to the same
        // line, and the second write repeats the first.
        leftLine[static_cast<size_t> (writeIndex)] = left[j];
        rightLine[static_cast<size_t> (writeIndex)] = right[j];

        auto dryIndex = writeIndex - centre;

        if (dryIndex < 0)
            dryIndex += lineLength;

        leftDry[j] = leftLine[static_cast<size_t> (dryIndex)];
        rightDry[j] = rightLine[static_cast<size_t> (dryIndex)];
        auto leftDelayed = leftDry[j], rightDelayed = rightDry[j];

        if (delays != nullptr)
        {
            const auto delay = delays[j];
            const auto whole = static_cast<int> (delay); // the delay is at least 3: truncation is floor

            // A whole delay is read directly, without the cubic, so an unmodulated sample equals
            // the dry one exactly.
            if (static_cast<float> (whole) != delay)
            {
                const auto fraction = static_cast<float> (whole + 1) - delay;
                const auto delayed = readDelayed (leftLine, rightLine, lineLength, whole, fraction);
                leftDelayed = delayed[0];
                rightDelayed = delayed[1];
            }
            else
            {
                auto index = writeIndex - whole;

                if (index < 0)
                    index += lineLength;

                leftDelayed = leftLine[static_cast<size_t> (index)];
                rightDelayed = rightLine[static_cast<size_t> (index)];
            }
        }

        work[j] = lanes::load (leftDelayed, rightDelayed);
        writeIndex = writeIndex + 1 == lineLength ? 0 : writeIndex + 1;
    }
}

// Carries one span through the whole path in place. The modulators, the delays and the delay lines
// run even with the tape off, so the latency and the history are right when it comes on; the
// record, hysteresis and playback stages run only while the switch is above 0.
BRANNOVAL_WITH_FMA_CLONE
void TapeModel::processSpan (float* const* channels, int numChannels, int start, int length, int numSamples,
                             float tapeOnStart, float tapeOnEnd, bool modulated, const SampleDesign* designs,
                             int designStride) noexcept
{
    const auto active = tapeOnStart > 0.0f || tapeOnEnd > 0.0f;
    auto* const left = channels[0] + start;
    auto* const right = channels[numChannels > 1 ? 1 : 0] + start;
    auto& leftLine = delayLines[0];
    auto& rightLine = delayLines[numChannels > 1 ? 1 : 0];

    Lanes work[maxSpan + 1];
    float switchAmounts[maxSpan], leftDry[maxSpan], rightDry[maxSpan];

    // The ramp is measured over the whole chunk through start, so it runs on from span to span.
    for (int j = 0; j < length; ++j)
        switchAmounts[j] = tapeOnStart + (tapeOnEnd - tapeOnStart) * static_cast<float> (start + j + 1) / static_cast<float> (numSamples);

    ModulatorTrace trace;
    traceModulators (designs, designStride, length, modulated, trace);
    float delays[maxSpan];

    if (modulated)
        modulatedDelays (designs, designStride, length, switchAmounts, trace, delays);
    else
        lastDelay = centreDelay;

    // The delay line: written every sample, read at the modulated delay.
    runDelayLines (left, right, leftLine.data(), rightLine.data(), length, modulated ? delays : nullptr, leftDry, rightDry, work);

    // The switch is at 0 throughout, so the output is the input at the centre delay. The tape
    // filters and the hysteresis keep the state they had.
    if (! active)
    {
        for (int j = 0; j < length; ++j)
        {
            left[j] = static_cast<float> (work[j][0]);

            if (numChannels > 1)
                right[j] = static_cast<float> (work[j][1]);
        }

        return;
    }

    recordSpan (work, length, designs, designStride);

    double reversibilities[maxSpan];

    for (int j = 0; j < length; ++j)
        reversibilities[j] = designs[j * designStride].reversibility;

    hysteresis.process (work, length, reversibilities);

    playbackSpan (work, length, designs, designStride);

    // Against the unmodulated delay: with the mix at 0 only the exact centre delay remains.
    for (int j = 0; j < length; ++j)
    {
        // The mix and the switch multiply: a mix of 0.5 halfway through the switch ramp gives a
        // quarter of the tape signal.
        const auto share = static_cast<float> (designs[j * designStride].mix) * switchAmounts[j];
        left[j] = leftDry[j] + (static_cast<float> (work[j][0]) - leftDry[j]) * share;

        if (numChannels > 1)
            right[j] = rightDry[j] + (static_cast<float> (work[j][1]) - rightDry[j]) * share;
    }
}

} // namespace brannoval
