#pragma once

#include "engine/processor/ParameterIds.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/** The faceplate's design: every printed element, its place and its words, in layout units. The art
    and the layout are both drawn from it. */
namespace faceplateDesign
{
constexpr float width = 1600.0f;
constexpr float height = 720.0f;
constexpr float assetScale = 2.0f;

/** A printed symbol in place of a number. */
enum class Mark
{
    none,
    lowShelf,
    highShelf,
    wideBell,
    narrowBell
};

struct PrintedValue
{
    juce::String text;
    Mark mark = Mark::none;
};

/** An EQ band's dynamic side: the threshold its gain knob's THRESH scale sets, and the switch that
    shows that scale. */
struct DynamicBand
{
    brannoval::Param threshold;
    brannoval::Param toggle;
};

enum class KnobKind
{
    pointer,
    knurled
};

struct Knob
{
    brannoval::Param param;
    juce::String colour;
    juce::Point<float> centre;
    float scale;
    bool reversed;
    std::vector<PrintedValue> values;
    float labelRadius;               // in units of scale
    std::vector<float> labelDegrees; // empty: spread evenly over the sweep
    juce::String name;
    juce::String unit;

    KnobKind kind() const { return colour.startsWith ("knurl") ? KnobKind::knurled : KnobKind::pointer; }
    float labelAngle (size_t index) const;
    std::optional<DynamicBand> dynamicBand() const; // only an EQ gain knob has one
    bool hasThresholdScale() const { return dynamicBand().has_value(); }
};

struct Button
{
    brannoval::Param param;
    juce::Rectangle<float> rect;
    juce::String caption; // printed above the IN legend, when any
};

struct Switch
{
    brannoval::Param param;
    juce::Rectangle<float> slot;
    juce::String offLegend; // at the lever's off end (up or left)
    juce::String onLegend;  // at the lever's on end (down or right)
    bool legendsAbove;      // a horizontal switch without room beside its slot prints its legends above the ends
};

struct Section
{
    juce::String title;
    juce::Rectangle<float> rect;
};

struct ColumnHeading
{
    juce::String text;
    juce::Point<float> centre;
};

const std::vector<Knob>& knobs();
const std::vector<Button>& buttons();
const std::vector<Switch>& switches();
const std::vector<Section>& sections();
const std::vector<ColumnHeading>& columnHeadings();

// The THRESH scale printed in place of an EQ gain scale while the band is dynamic.
const std::vector<juce::String>& thresholdValues();
constexpr float thresholdLabelRadius = 69.0f;

// Knob geometry in units of the knob's scale (the cap art has assetScale pixels per such unit).
constexpr float pointerCapTopRadius = 37.0f;
constexpr float pointerCapSkirtRadius = 44.0f;
constexpr float knurledCapRadius = 40.0f;
constexpr float pointerSeatRadius = 47.5f;
constexpr float knurledSeatRadius = 45.0f;
constexpr float majorTickInner = 49.0f;
constexpr float majorTickOuter = 54.0f;
constexpr float minorTickInner = 49.0f;
constexpr float minorTickOuter = 52.0f;
constexpr float pointerLegendRadius = 78.95f;
constexpr float knurledLegendRadius = 98.0f;
constexpr float sweepDegrees = 135.0f;

// The meters' windows.
struct MeterDesign
{
    juce::Rectangle<float> rect;
    juce::Rectangle<float> face;
    juce::Point<float> pivot;
};

MeterDesign reductionMeter();
MeterDesign outputMeter();
constexpr float needleLength = 82.28f;
constexpr double needleWidth = 2.1464788732394364;
constexpr double hubRadius = 4.471830985915493;
const std::vector<float>& reductionTicksDb();
constexpr float vuMin = -20.0f;
constexpr float vuMax = 3.0f;
constexpr float meterSweepDegrees = 60.0f;

// Places the code draws on: the serial line, the update notice and the meter source control.
juce::Rectangle<float> serialArea();
juce::Rectangle<float> updateNoticeArea();
juce::Rectangle<float> meterSourceArea();

/** The point at distance `radius` from `centre`, `degrees` clockwise from straight up. */
juce::Point<float> polar (juce::Point<float> centre, float radius, float degrees);
} // namespace faceplateDesign
