/*
 * Designs the filters of one EQ band from its gliding frequency, gain, shape and Q, plus the cut
 * its detector asks for. update advances the ramps and calls design only when something has moved
 * far enough. The bands with index 1 and 2 are plain bells; the outer ones change type with the
 * shape and, between two types, keep a main and a partner filter with a weight for the partner.
 * morph and leaveMorph decide which filter sits in which slot, so that a running filter keeps its
 * own state.
 */
#include "engine/stages/EqBand.h"

#include "engine/processor/ValueTexts.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brannoval
{

namespace
{
    constexpr double frequencyGlideSeconds = 0.06;
    constexpr double gainGlideSeconds = 0.03;
    constexpr double shapeGlideSeconds = 0.05;
    constexpr double qGlideSeconds = 0.06;
    constexpr double dynamicFadeSeconds = 0.03;

    constexpr double lowestDesignHz = 10.0;
    constexpr float settledGainToleranceDb = 1.0e-7f;
    // While a detector drives the gain, smaller moves than this do not cost a redesign.
    constexpr float dynamicGainToleranceDb = 0.02f;

    // A cutting bell is drawn 15 % narrower than a boosting one.
    constexpr double bellCutNarrowing = 1.15;
    // The first entry is for band 0, the second for the other outer band.
    constexpr float outerBellBaseQ[] { 0.7f, 0.9f };
    constexpr float narrowestBellQ = 4.0f;
    constexpr float butterworthQ = 0.7071068f;
    constexpr float morphShelfQ = 1.4f;

    // Shape regions of the outer bands.
    constexpr float bellFromShape = 0.5f;
    constexpr float shelfToBellFromShape = 0.4f;
    constexpr float secondOrderShelfFromShape = 0.15f;

    constexpr int firstToSecondOrderMorph = 1;
    constexpr int shelfToBellMorph = 2;
} // namespace

void EqBand::setRampLengths (double rate) noexcept
{
    frequency.setLength (frequencyGlideSeconds, rate);
    gain.setLength (gainGlideSeconds, rate);
    shape.setLength (shapeGlideSeconds, rate);
    q.setLength (qGlideSeconds, rate);
    dynamicAmount.setLength (dynamicFadeSeconds, rate);
}

void EqBand::prepare (size_t bandIndex, double rate) noexcept
{
    index = bandIndex;
    sampleRate = rate;
    detector.prepare (rate, tables::dynamicAttackSeconds[bandIndex], tables::dynamicReleaseSeconds[bandIndex]);
}

void EqBand::clear() noexcept
{
    mainState.clear();
    partnerState.clear();

    partnerArmed = false;
    detector.clear();
    // No band is tuned to 0 Hz, so the next update sees a change and designs afresh.
    designedFrequency = 0.0f;
    designedShape = -1.0f;
}

void EqBand::restartFromSilence() noexcept
{
    designedFrequency = 0.0f;

    // The partner and the detector are cleared with the main filter: a state left over from before
    // the EQ fell silent would thump (partner) or cut for no reason (detector) once it runs again.
    mainState.clear();
    partnerState.clear();

    detector.clear();
}

bool EqBand::isGliding() const noexcept
{
    // The dynamic fade is not counted here.
    return ! (frequency.isIdle() && gain.isIdle() && q.isIdle() && shape.isIdle());
}

void EqBand::update (int numSamples) noexcept
{
    // All ramps advance before the early return below, so they keep time even when no redesign
    // follows.
    const auto frequencyHz = frequency.advance (numSamples);
    const auto qValue = q.advance (numSamples);
    const auto shapeValue = shape.advance (numSamples);
    const auto amount = dynamicAmount.advance (numSamples);
    const auto gainDb = gain.advance (numSamples);
    // The cut is scaled by the dynamic amount: a gain of 3 dB, a cut of -8 dB and an amount of 0.5
    // give -1 dB, which is then designed as a cutting band.
    const auto effectiveGainDb = gainDb + detector.getCutDb() * amount;

    const auto tolerance = amount > 0.0f ? dynamicGainToleranceDb : settledGainToleranceDb;

    // The gain is compared with the last designed one, not the last one seen, so slow moves add up
    // until they pass the tolerance.
    if (frequencyHz == designedFrequency && shapeValue == designedShape && qValue == designedQ && std::abs (effectiveGainDb - designedGain) < tolerance)
        return;

    designedFrequency = frequencyHz;
    designedGain = effectiveGainDb;
    designedShape = shapeValue;
    designedQ = qValue;
    design (frequencyHz, effectiveGainDb, shapeValue, qValue);
}

void EqBand::design (float frequencyHz, float gainDb, float shapeValue, float qValue) noexcept
{
    const auto f = static_cast<double> (frequencyHz);
    const auto designHz = f < lowestDesignHz ? lowestDesignHz : std::min (f, 0.45 * sampleRate);
    const auto omega = juce::MathConstants<double>::twoPi * designHz / sampleRate;
    const auto g = static_cast<double> (gainDb);

    if (index == 1 || index == 2)
    {
        // A middle band runs a single filter, so the partner gets no weight.
        partnerWeight = 0.0f;
        effectiveQ = qValue;
        // effectiveQ keeps the value before narrowing: a Q of 1 is designed as 1.15 when cutting.
        mainCoefficients = BiquadCoefficients::matchedBell (g, static_cast<double> (qValue) * (g < 0.0 ? bellCutNarrowing : 1.0), omega);
        return;
    }

    designOuterBand (omega, designHz, g, shapeValue);
}

// From 0.5 up the shape is a bell, from 0.4 a blend of shelf and bell, and below that a shelf.
// Only the high band goes on to blend into a first-order shelf below 0.15 and to reach it at 0.
void EqBand::designOuterBand (double omega, double designHz, double g, float s) noexcept
{
    const auto baseQ = outerBellBaseQ[index == 0 ? 0 : 1];
    const auto narrowing = g < 0.0 ? bellCutNarrowing : 1.0;
    // Rises from 0.707 at shape 0 to 1.4 at 0.4, so the shelf arrives at the blend with the Q used
    // there.
    const auto shelfQ = butterworthQ + (morphShelfQ - butterworthQ) * std::clamp (s / shelfToBellFromShape, 0.0f, 1.0f);
    const auto isLowBand = index == 0;

    if (s >= bellFromShape)
    {
        // Starts at the base Q, which is the bell the blend below ends on, and reaches 4 at shape
        // 1.
        const auto bellQ = baseQ * std::pow (narrowestBellQ / baseQ, 2.0f * (s - bellFromShape));
        // Must come before the new coefficients are written, since it may swap the two slots and
        // would move them into the partner.
        leaveMorph (Type::bell, s);
        effectiveQ = bellQ;
        mainCoefficients = BiquadCoefficients::matchedBell (g, static_cast<double> (bellQ) * narrowing, omega);
    }
    else if (s >= shelfToBellFromShape)
    {
        // 0 at shape 0.4 and 1 at 0.5, so 0.45 weighs shelf and bell equally.
        const auto t = (s - shelfToBellFromShape) / (bellFromShape - shelfToBellFromShape);
        morph (shelfToBellMorph, t, shelf (g, static_cast<double> (morphShelfQ), omega),
               BiquadCoefficients::matchedBell (g, static_cast<double> (baseQ) * narrowing, omega));
        effectiveQ = morphShelfQ + t * (baseQ - morphShelfQ);
    }
    else if (isLowBand || s >= secondOrderShelfFromShape)
    {
        leaveMorph (Type::shelf, s);
        effectiveQ = shelfQ;
        mainCoefficients = shelf (g, static_cast<double> (shelfQ), omega);
    }
    else if (s > 0.0f)
    {
        morph (firstToSecondOrderMorph, s / secondOrderShelfFromShape,
               BiquadCoefficients::firstOrderHighShelf (g, designHz, sampleRate),
               shelf (g, static_cast<double> (shelfQ), omega));
        effectiveQ = butterworthQ;
    }
    else
    {
        leaveMorph (Type::firstOrderShelf, s);
        effectiveQ = butterworthQ;
        mainCoefficients = BiquadCoefficients::firstOrderHighShelf (g, designHz, sampleRate);
    }
}

BiquadCoefficients EqBand::shelf (double gainDb, double shelfQ, double omega) const noexcept
{
    return index == 0 ? BiquadCoefficients::lowShelf (gainDb, shelfQ, omega)
                      : BiquadCoefficients::highShelf (gainDb, shelfQ, omega);
}

void EqBand::morph (int kind, float t, const BiquadCoefficients& lower, const BiquadCoefficients& upper) noexcept
{
    // On entering, the filter that was already running keeps the main slot, so its state carries on.
    if (! inMorph || morphKind != kind)
    {
        // lastShape is the last shape outside a blend. A bell at 0.6 entering the shelf-to-bell
        // blend is the upper type and stays main; a shelf at 0.3 is the lower one. Going straight
        // from one blend to the other makes the lower type main.
        const auto referenceShape = inMorph ? -1.0f : lastShape;
        const auto upperEdge = kind == shelfToBellMorph ? bellFromShape : secondOrderShelfFromShape;
        mainIsUpper = referenceShape >= upperEdge;
        inMorph = true;
        morphKind = kind;
    }

    // The roles stay fixed for the whole blend, even past its middle, so neither filter inherits
    // the other's state.
    mainCoefficients = mainIsUpper ? upper : lower;
    partnerCoefficients = mainIsUpper ? lower : upper;
    // With t = 0.25 the partner weighs 0.25 as the upper type and 0.75 as the lower.
    partnerWeight = mainIsUpper ? 1.0f - t : t;
}

void EqBand::leaveMorph (Type continuing, float shapeValue) noexcept
{
    if (inMorph)
    {
        // The bell is the upper type of its blend and the first-order shelf the lower. The
        // second-order shelf is upper in the first-to-second-order blend and lower in the other,
        // hence the test on the kind. A blend entered from a shelf at 0.3 and left at 0.5 has its
        // bell in the partner, so the slots swap.
        const auto continuingInPartner = continuing == Type::bell    ? ! mainIsUpper
                                         : continuing == Type::shelf ? (morphKind == firstToSecondOrderMorph) != mainIsUpper
                                                                     : mainIsUpper;

        // The type that goes on must keep running in the main slot with its own state.
        if (continuingInPartner)
        {
            std::swap (mainCoefficients, partnerCoefficients);
            std::swap (mainState, partnerState);
            partnerArmed = false;
        }
    }

    inMorph = false;
    // Remembered so that the next morph knows from which side it is entered.
    lastShape = shapeValue;
    partnerWeight = 0.0f;
}

} // namespace brannoval
