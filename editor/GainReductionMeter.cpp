#include "editor/GainReductionMeter.h"

#include "editor/DialPrinting.h"
#include "editor/FaceplateResources.h"
#include "engine/dsp/Decibels.h"

#include <cmath>

namespace
{
const juce::Colour limiterBlue { 0xff2f6fb8 };
const juce::Colour dialInk { 0xff2b261a };
const juce::Colour dialRed { 0xffb3261e };
const juce::Colour bypassShadow { 0xff2c3a45 };
const juce::Colour bypassCover { 0xff0d1013 };

constexpr int movingIntervalMs = 16;
// While nothing it shows moves, the meter only looks for a change: the first one is drawn at most
// this late.
constexpr int idleIntervalMs = 100;
constexpr double longestTickSeconds = 0.25;
constexpr int shadowMargin = 40;
constexpr int bypassShadowRadius = 30;

constexpr float silenceDb = -100.0f;
constexpr float dbfsFloor = -46.0f;
constexpr float dbfsCeiling = 6.0f;
constexpr float dbfsFallDbPerSecond = 20.0f;
constexpr float dbfsScaleBottom = -40.0f;
constexpr float vuBelowScaleDb = 6.0f;
constexpr float vuAboveScaleDb = 3.0f;
constexpr float vuTimeConstantSeconds = 0.065f;
constexpr float largestReductionDb = 24.0f;
constexpr float compressorRiseSeconds = 0.05f;
constexpr float compressorFallSeconds = 0.35f;
constexpr float limiterRiseSeconds = 0.02f;
constexpr float limiterFallSeconds = 0.25f;

// Smaller moves than these are not worth a repaint.
constexpr float dbfsRepaintStep = 0.01f;
constexpr float needleRepaintStep = 0.005f;

// The key's distance from the dial's sides, in dial units.
constexpr float dialKeyInset = 12.0f;

/** A published meter value; one that is not a finite number reads as 0. */
float published (const std::atomic<float>& value)
{
    const auto v = value.load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : 0.0f;
}

float levelDb (float linear)
{
    return linear > 0.0f ? juce::jmax (brannoval::gainToDecibels (linear), silenceDb) : silenceDb;
}

/** One step of a first-order follower toward `target`. */
float follow (float value, float target, float dtSeconds, float timeConstantSeconds)
{
    return value + (1.0f - std::exp (-dtSeconds / timeConstantSeconds)) * (target - value);
}

float followWithDirection (float value, float target, float dtSeconds, float riseSeconds, float fallSeconds)
{
    return follow (value, target, dtSeconds, target > value ? riseSeconds : fallSeconds);
}

juce::Path arc (juce::Point<float> centre, float radius, float fromDegrees, float toDegrees)
{
    juce::Path path;
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f,
                        juce::degreesToRadians (fromDegrees), juce::degreesToRadians (toDegrees), true);
    return path;
}

juce::Font dialFont (float height, float extraKerning = 0.0f)
{
    auto font = lookAndFeelFont().withHeight (height);
    font.setExtraKerningFactor (extraKerning);
    return font;
}

/** Fills the outline of `text` placed by its ink, as the faceplate art places its printing: centred
    vertically on `at`, and left of, right of or centred on it as `placement` says. */
void print (juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Point<float> at, juce::Justification placement)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);

    const auto ink = outline.getBounds();
    const auto left = placement.testFlags (juce::Justification::left)    ? at.x
                      : placement.testFlags (juce::Justification::right) ? at.x - ink.getWidth()
                                                                         : at.x - 0.5f * ink.getWidth();
    g.fillPath (outline, juce::AffineTransform::translation (left - ink.getX(), at.y - ink.getCentreY()));
}
} // namespace

juce::Font lookAndFeelFont()
{
    static const juce::Font font = juce::Font (faceplateResources::makeTypeface()).withHeight (14.0f);
    return font;
}

GainReductionMeter::GainReductionMeter (MeterView published, std::atomic<int>& scaleSetting, const FaceplateLayout::Meter& meterRecord) :
    meters (published),
    outputScale (scaleSetting),
    meter (meterRecord)
{
    if (isOutputMeter())
    {
        setInterceptsMouseClicks (true, false);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setTooltip ("Click to switch VU / dB");
    }
    else
    {
        setInterceptsMouseClicks (false, false);
    }

    setBounds (meter.rect.expanded (static_cast<float> (shadowMargin)).getSmallestIntegerContainer());

    if (isOutputMeter())
        needle = secondNeedle = shownNeedle = shownSecondNeedle = restingValue();

    lastTime = juce::Time::getMillisecondCounterHiRes();
    ticker.start (movingIntervalMs);
}

GainReductionMeter::~GainReductionMeter() = default;

void GainReductionMeter::tickByTheClock()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto elapsedSeconds = (now - lastTime) * 0.001;
    lastTime = now;
    tick (elapsedSeconds);
}

void GainReductionMeter::tick (double elapsedSeconds)
{
    // A stalled message thread does not throw the needles across the dial.
    auto dtSeconds = juce::jlimit (0.0, longestTickSeconds, elapsedSeconds);

    // Only a tick that finds nothing new to draw lets the meter idle.
    const auto nothingNew = showsTheLatest();

    // The first change after idling moves the needles by one fast tick: from there they move as they
    // always do, only later.
    if (ticker.intervalMs() == idleIntervalMs && ! nothingNew)
        dtSeconds = movingIntervalMs * 0.001;

    advance (static_cast<float> (dtSeconds));

    const auto interval = nothingNew ? idleIntervalMs : movingIntervalMs;

    if (ticker.isTicking() && ticker.intervalMs() != interval)
        ticker.start (interval);
}

void GainReductionMeter::setTicking (bool shouldTick)
{
    if (! shouldTick)
    {
        ticker.stop();
        return;
    }

    if (ticker.isTicking())
        return;

    // The time the meter was out of sight is no tick of its own.
    lastTime = juce::Time::getMillisecondCounterHiRes();
    ticker.start (movingIntervalMs);
}

bool GainReductionMeter::isDbfsMode() const noexcept
{
    return isOutputMeter() && outputScale.load (std::memory_order_relaxed) == 1;
}

bool GainReductionMeter::showsInput() const noexcept
{
    return isOutputMeter() && meters.outputMeterSource.load (std::memory_order_relaxed) == 1;
}

float GainReductionMeter::restingValue() const noexcept
{
    return isDbfsMode() ? dbfsFloor : meter.vuMin - vuBelowScaleDb;
}

void GainReductionMeter::advance (float dtSeconds)
{
    const auto dbfs = isDbfsMode();

    if (dbfs != shownDbfs)
    {
        shownDbfs = dbfs;
        repaintWhole();
    }

    if (dbfs)
        advanceDbfs (dtSeconds);
    else if (isOutputMeter())
        advanceVu (dtSeconds);
    else
        advanceReduction (dtSeconds);

    if (needlesMovedVisibly())
    {
        repaintNeedles();
        return;
    }

    const auto input = showsInput();

    if (input != shownInput)
    {
        shownInput = input;
        repaintWhole();
    }
}

float GainReductionMeter::dbfsTarget() const noexcept
{
    return juce::jlimit (dbfsFloor, dbfsCeiling, levelDb (published (showsInput() ? meters.inputPeak : meters.outputPeak)));
}

float GainReductionMeter::vuTarget() const noexcept
{
    const auto level = levelDb (published (showsInput() ? meters.inputRms : meters.outputRms));
    return juce::jlimit (meter.vuMin - vuBelowScaleDb, meter.vuMax + vuAboveScaleDb, level - meter.referenceDbfs);
}

float GainReductionMeter::reductionTarget (const std::atomic<float>& publishedReduction) noexcept
{
    return juce::jlimit (0.0f, largestReductionDb, published (publishedReduction));
}

std::pair<float, float> GainReductionMeter::needleTargets() const noexcept
{
    // The output meter's second needle follows the main one.
    if (isOutputMeter())
    {
        const auto target = isDbfsMode() ? dbfsTarget() : vuTarget();
        return { target, target };
    }

    return { reductionTarget (meters.compressorGainReduction), reductionTarget (meters.limiterGainReduction) };
}

void GainReductionMeter::advanceDbfs (float dtSeconds)
{
    const auto target = dbfsTarget();

    // A peak meter: it jumps up at once and falls back slowly.
    needle = target > needle ? target : juce::jmax (needle - dbfsFallDbPerSecond * dtSeconds, target);
    secondNeedle = needle;
}

void GainReductionMeter::advanceVu (float dtSeconds)
{
    const auto target = vuTarget();

    needle = follow (needle, target, dtSeconds, vuTimeConstantSeconds);
    secondNeedle = follow (secondNeedle, target, dtSeconds, vuTimeConstantSeconds);
}

void GainReductionMeter::advanceReduction (float dtSeconds)
{
    const auto compressorTarget = reductionTarget (meters.compressorGainReduction);
    const auto limiterTarget = reductionTarget (meters.limiterGainReduction);

    needle = followWithDirection (needle, compressorTarget, dtSeconds, compressorRiseSeconds, compressorFallSeconds);
    secondNeedle = followWithDirection (secondNeedle, limiterTarget, dtSeconds, limiterRiseSeconds, limiterFallSeconds);
}

float GainReductionMeter::repaintStep() const noexcept
{
    return isDbfsMode() ? dbfsRepaintStep : needleRepaintStep;
}

bool GainReductionMeter::needlesMovedVisibly() const noexcept
{
    const auto step = repaintStep();
    return std::abs (needle - shownNeedle) > step || std::abs (secondNeedle - shownSecondNeedle) > step;
}

bool GainReductionMeter::showsTheLatest() const noexcept
{
    if (isDbfsMode() != shownDbfs || showsInput() != shownInput)
        return false;

    // Each needle heads for its target from where it is, so while both lie within a step of where it
    // is drawn, it will not be drawn anywhere else.
    const auto [target, secondTarget] = needleTargets();
    const auto step = repaintStep();
    const auto staysDrawnAt = [step] (float drawn, float value, float valueTarget)
    { return std::abs (value - drawn) <= step && std::abs (valueTarget - drawn) <= step; };

    return staysDrawnAt (shownNeedle, needle, target) && staysDrawnAt (shownSecondNeedle, secondNeedle, secondTarget);
}

void GainReductionMeter::repaintNeedles()
{
    // Only the box the needles sweep, from where they were drawn to where they go. One box keeps the
    // clip simple, which costs the renderer less than the pixels a tighter outline would save.
    const auto swept = needleArea (shownNeedle).getUnion (needleArea (shownSecondNeedle)).getUnion (needleArea (needle)).getUnion (needleArea (secondNeedle));
    shownNeedle = needle;
    shownSecondNeedle = secondNeedle;
    repaint (swept);
}

void GainReductionMeter::repaintWhole()
{
    shownNeedle = needle;
    shownSecondNeedle = secondNeedle;
    repaint();
}

juce::Rectangle<int> GainReductionMeter::needleArea (float value) const
{
    // Room for the line's width and its antialiased edge; the hub moves with nothing.
    const auto pivot = toLocal (meter.pivot);
    return juce::Rectangle<float> (pivot, onDial (meter.needleLength, angleForGainReduction (value)))
        .expanded (0.5f * meter.needleWidth + 2.0f)
        .getSmallestIntegerContainer();
}

float GainReductionMeter::angleForGainReduction (float value) const
{
    if (isDbfsMode())
        return angleForDbfs (value);

    return isOutputMeter() ? angleForVu (value) : angleForReduction (value);
}

float GainReductionMeter::angleForDbfs (float dbfs) const noexcept
{
    // The dial is stretched at the top: the upper decibels get more of the sweep.
    const auto u = juce::jlimit (0.0f, 1.05f, dbfs / dbfsScaleBottom);
    const auto f = juce::jlimit (-0.02f, 1.02f, 1.0f - std::pow (u, 0.7f));
    return meter.sweepStart + (meter.sweepEnd - meter.sweepStart) * f;
}

float GainReductionMeter::angleForVu (float vu) const noexcept
{
    // A voltage scale: the needle moves with the level's amplitude, not its decibels.
    const auto low = brannoval::decibelsToGain (meter.vuMin);
    const auto high = brannoval::decibelsToGain (meter.vuMax);
    const auto f = juce::jlimit (-0.02f, 1.04f, (brannoval::decibelsToGain (vu) - low) / (high - low));
    return meter.sweepStart + (meter.sweepEnd - meter.sweepStart) * f;
}

float GainReductionMeter::angleForReduction (float reductionDb) const noexcept
{
    // The printed scale gives every tick interval the same share of the sweep.
    const auto& ticks = meter.tickValues;
    const auto n = ticks.size();

    if (n <= 1)
        return meter.sweepStart;

    const auto x = juce::jlimit (ticks.getFirst(), ticks.getLast(), reductionDb);
    auto position = static_cast<float> (n - 1);

    for (int i = 1; i < n; ++i)
    {
        if (x <= ticks[i])
        {
            const auto span = ticks[i] - ticks[i - 1];
            position = static_cast<float> (i - 1) + (span > 0.0f ? (x - ticks[i - 1]) / span : 0.0f);
            break;
        }
    }

    return meter.sweepStart + (meter.sweepEnd - meter.sweepStart) * position / static_cast<float> (n - 1);
}

juce::Rectangle<float> GainReductionMeter::toLocal (juce::Rectangle<float> layoutArea) const
{
    return layoutArea - getPosition().toFloat();
}

juce::Point<float> GainReductionMeter::toLocal (juce::Point<float> layoutPoint) const
{
    return layoutPoint - getPosition().toFloat();
}

juce::Point<float> GainReductionMeter::onDial (float radius, float degrees) const
{
    const auto pivot = toLocal (meter.pivot);
    const auto radians = degrees * 0.017453292f;
    return { pivot.x + radius * std::sin (radians), pivot.y - radius * std::cos (radians) };
}

void GainReductionMeter::paint (juce::Graphics& g)
{
    const auto dim = 1.0f - light;
    const auto face = toLocal (meter.face);

    if (dim > 0.0f)
        paintBypassShadow (g, dim);

    // A repaint clear of the face's rim copies the dial; at the rim the kept image's antialiased
    // edge would land a few levels off the one drawn under the rounded clip.
    const auto insideFace = clipIsInsideFace (g, face);
    clipToFace (g, face);

    if (isDbfsMode())
    {
        if (insideFace)
            dialPixels.draw (g, *this, face.getSmallestIntegerContainer(), {}, [this, face] (juce::Graphics& dialGraphics)
                             { paintDbfsDial (dialGraphics, face); });
        else
            paintDbfsDial (g, face);
    }

    const auto k = face.getWidth() / dialPrinting::designWidth;
    const auto input = showsInput();

    if (isOutputMeter())
    {
        g.setColour (input ? limiterBlue : meter.needleColour);
        print (g, dialFont (dialPrinting::wordHeight * k), input ? "IN" : "OUT", { face.getX() + dialKeyInset * k, face.getY() + dialPrinting::keyY * k }, juce::Justification::left);
    }
    else
    {
        paintNeedle (g, shownSecondNeedle, limiterBlue);
    }

    paintNeedle (g, shownNeedle, input ? limiterBlue : meter.needleColour);

    g.setColour (meter.hubColour);
    const auto pivot = toLocal (meter.pivot);
    g.fillEllipse (juce::Rectangle<float> (2.0f * meter.hubRadius, 2.0f * meter.hubRadius).withCentre (pivot));

    if (dim > 0.0f)
    {
        g.setColour (bypassCover.withAlpha (0.68f * dim));
        g.fillRect (face);
    }
}

bool GainReductionMeter::clipIsInsideFace (juce::Graphics& g, juce::Rectangle<float> face) const
{
    // Inside the face's edges and clear of its four rounded corners.
    const auto clip = g.getClipBounds().toFloat();
    const auto inner = face.reduced (1.0f);
    const auto corner = juce::Rectangle<float> (meter.cornerRadius + 1.0f, meter.cornerRadius + 1.0f);

    for (const auto& point : { inner.getTopLeft(), inner.getTopRight(), inner.getBottomLeft(), inner.getBottomRight() })
        if (clip.intersects (corner.withCentre (point).expanded (meter.cornerRadius)))
            return false;

    return inner.contains (clip);
}

void GainReductionMeter::clipToFace (juce::Graphics& g, juce::Rectangle<float> face) const
{
    // A needle's repaint mostly lies clear of the rounded corners, where the outline would clip nothing
    // and only make every fill after it slower.
    if (clipIsInsideFace (g, face))
        return;

    juce::Path faceShape;
    faceShape.addRoundedRectangle (face, meter.cornerRadius);
    g.reduceClipRegion (faceShape);
}

void GainReductionMeter::paintBypassShadow (juce::Graphics& g, float dim) const
{
    // The unlit window still casts its shadow on the panel, but never inside itself.
    juce::Graphics::ScopedSaveState state (g);
    g.excludeClipRegion (toLocal (meter.rect).toNearestInt());

    if (g.isClipEmpty())
        return;

    const auto alpha = static_cast<juce::uint8> (juce::roundToInt (0.55f * dim * 255.0f));
    const auto& mask = bypassShadowMask();
    g.setColour (bypassShadow.withAlpha (alpha));
    g.drawImageAt (mask, 0, 0, true);
}

const juce::Image& GainReductionMeter::bypassShadowMask() const
{
    if (shadowMask.isNull())
    {
        // The shadow's blurred outline, drawn once in white; the bounds leave room for all of the blur.
        juce::Path shape;
        shape.addRoundedRectangle (toLocal (meter.rect), 10.0f);
        shadowMask = juce::Image (juce::Image::SingleChannel, getWidth(), getHeight(), true);
        juce::Graphics maskGraphics (shadowMask);
        juce::DropShadow (juce::Colours::white, bypassShadowRadius, {}).drawForPath (maskGraphics, shape);
    }

    return shadowMask;
}

void GainReductionMeter::paintNeedle (juce::Graphics& g, float value, juce::Colour colour) const
{
    g.setColour (colour);
    g.drawLine ({ toLocal (meter.pivot), onDial (meter.needleLength, angleForGainReduction (value)) }, meter.needleWidth);
}

void GainReductionMeter::paintDbfsDial (juce::Graphics& g, juce::Rectangle<float> face) const
{
    const auto k = face.getWidth() / dialPrinting::designWidth;
    const auto centreY = face.getY() + 0.88f * face.getHeight();
    juce::ColourGradient paper (juce::Colour (0xfffff6cf), face.getCentreX(), centreY,
                                juce::Colour (0xff9c7a38), face.getCentreX() + 0.55f * face.getWidth(), centreY, true);
    paper.addColour (0.38, juce::Colour (0xfff6df9c));
    paper.addColour (0.72, juce::Colour (0xffdcbb6c));
    g.setGradientFill (paper);
    g.fillRect (face);

    const auto pivot = toLocal (meter.pivot);
    g.setColour (dialInk);
    g.strokePath (arc (pivot, 98.0f * k, angleForDbfs (-40.0f), angleForDbfs (-6.0f)), juce::PathStrokeType (1.5f * k));
    g.setColour (dialRed);
    g.strokePath (arc (pivot, 98.0f * k, angleForDbfs (-6.0f), angleForDbfs (0.0f)), juce::PathStrokeType (1.5f * k));
    g.strokePath (arc (pivot, 95.0f * k, angleForDbfs (-3.0f), angleForDbfs (0.0f)), juce::PathStrokeType (5.0f * k));

    paintDbfsTicks (g, k);

    g.setColour (dialInk);
    print (g, dialFont (dialPrinting::wordHeight * k, dialPrinting::captionKerning), "OUTPUT", { face.getX() + 142.0f * k, face.getY() + dialPrinting::captionY * k }, juce::Justification::horizontallyCentred);
    print (g, dialFont (dialPrinting::wordHeight * k), "dBFS", { face.getX() + (dialPrinting::designWidth - dialKeyInset) * k, face.getY() + dialPrinting::keyY * k }, juce::Justification::right);

    paintDbfsGlass (g, face);
}

void GainReductionMeter::paintDbfsTicks (juce::Graphics& g, float k) const
{
    const auto numberFont = dialFont (dialPrinting::numberHeight * k, dialPrinting::numberKerning);

    for (const auto dbfs : { -40.0f, -30.0f, -20.0f, -12.0f, -6.0f, -3.0f, 0.0f })
    {
        const auto a = angleForDbfs (dbfs);
        g.setColour (dbfs > -6.5f ? dialRed : dialInk);
        g.drawLine ({ onDial (98.0f * k, a), onDial (86.0f * k, a) }, 1.6f * k);
        print (g, numberFont, juce::String (juce::roundToInt (dbfs)), onDial (dialPrinting::numberRadius * k, a), juce::Justification::horizontallyCentred);
    }

    for (const auto dbfs : { -35.0f, -25.0f, -16.0f, -9.0f, -1.5f })
    {
        const auto a = angleForDbfs (dbfs);
        g.setColour (dbfs > -6.5f ? dialRed : dialInk);
        g.drawLine ({ onDial (98.0f * k, a), onDial (91.0f * k, a) }, 1.4f * k);
    }
}

void GainReductionMeter::paintDbfsGlass (juce::Graphics& g, juce::Rectangle<float> face) const
{
    const auto k = face.getWidth() / dialPrinting::designWidth;
    juce::Graphics::ScopedSaveState state (g);
    clipToFace (g, face);

    paintGlass (g, face, juce::Colour (0x59785a0a), 18.0f * k);
    paintGlass (g, face, juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x80)), 8.0f * k);

    // A reflection across the upper left of the glass, along a line tilted 22 degrees.
    const juce::Point<float> along { 0.9271839f, 0.3746066f };
    const juce::Point<float> across { -0.3746066f, 0.9271839f };
    const auto reach = std::abs (face.getWidth() * 0.9271839f) + std::abs (face.getHeight() * 0.3746066f);
    const auto edge = face.getCentre() - along * (0.215f * reach);
    juce::Path reflection;
    reflection.startNewSubPath (edge + across * (2.0f * reach));
    reflection.lineTo (edge - across * (2.0f * reach));
    reflection.lineTo (edge - across * (2.0f * reach) - along * (2.0f * reach));
    reflection.lineTo (edge + across * (2.0f * reach) - along * (2.0f * reach));
    reflection.closeSubPath();
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x33)));
    g.fillPath (reflection);

    const auto sheenHeight = 0.3f * face.getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x1f)), 0.0f, face.getY(),
                                             juce::Colours::white.withAlpha (static_cast<juce::uint8> (0)), 0.0f, face.getY() + sheenHeight, false));
    g.fillRect (face.withHeight (sheenHeight));
}

void GainReductionMeter::paintGlass (juce::Graphics& g, juce::Rectangle<float> face, juce::Colour colour, float depth) const
{
    const auto strip = juce::jmax (depth, 0.0f);
    const auto clear = colour.withAlpha (static_cast<juce::uint8> (0));

    g.setGradientFill (juce::ColourGradient (colour, 0.0f, face.getY(), clear, 0.0f, face.getY() + strip, false));
    g.fillRect (face.withHeight (strip));
    g.setGradientFill (juce::ColourGradient (colour, 0.0f, face.getBottom(), clear, 0.0f, face.getBottom() - strip, false));
    g.fillRect (face.withTop (face.getBottom() - strip));
    g.setGradientFill (juce::ColourGradient (colour, face.getX(), 0.0f, clear, face.getX() + strip, 0.0f, false));
    g.fillRect (face.withWidth (strip));
    g.setGradientFill (juce::ColourGradient (colour, face.getRight(), 0.0f, clear, face.getRight() - strip, 0.0f, false));
    g.fillRect (face.withLeft (face.getRight() - strip));
}

void GainReductionMeter::mouseUp (const juce::MouseEvent& e)
{
    if (! isOutputMeter() || e.mouseWasDraggedSinceMouseDown())
        return;

    // Only the message thread writes the mode while the editor is open, so a load and a store will do.
    const auto newMode = outputScale.load() == 1 ? 0 : 1;
    outputScale.store (newMode);
    needle = secondNeedle = restingValue();
    repaintWhole();
}

bool GainReductionMeter::hitTest (int x, int y)
{
    return isOutputMeter() && toLocal (meter.face).contains (static_cast<float> (x), static_cast<float> (y));
}
