#pragma once

#include "tools/art/ArtInk.h"
#include "tools/art/FaceplateDesign.h"

#include <vector>

/** Draws the faceplate photograph with its lit and alternate overlays, and measures every printed
    value and patch so that the layout matches what was drawn. */
class PanelArt
{
public:
    /** What the layout needs of one knob's printing, in layout units. */
    struct KnobPrinting
    {
        std::vector<juce::Rectangle<float>> labels;
        std::vector<juce::Rectangle<float>> thresholdLabels;
        std::vector<juce::Rectangle<float>> thresholdPatches;
    };

    /** One printed value or word, as drawn: what it says and the extent of its ink. */
    struct PrintedText
    {
        enum class Kind
        {
            value,
            name,
            unit,
            controlLegend,
            sectionTitle,
            columnHeading,
            dialValue,
            dialWord
        };

        juce::String owner; // the parameter of the control it belongs to, or the meter's layout key; empty for titles and headings
        Kind kind;
        juce::String text; // empty for a printed symbol
        juce::Rectangle<float> ink;
        bool onThresholdArt; // printed on the THRESH art, in place of the gain scale's printing
    };

    explicit PanelArt (juce::Typeface::Ptr typeface);

    juce::Image background;
    juce::Image lit;
    juce::Image alternate;
    juce::Image litAlternate;

    /** One entry per design knob, in design order. */
    std::vector<KnobPrinting> knobPrinting;

    /** Every value, knob name, unit, control legend, section title and column heading printed on the
        panel and the THRESH art, and every value and word printed on the meters' dials. */
    std::vector<PrintedText> printedTexts;

private:
    juce::Typeface::Ptr typeface;

    juce::Image newPanelImage() const;

    void paintPanel (juce::Graphics& g) const;
    void paintNamePlate (juce::Graphics& g) const;
    void paintMeterWindow (juce::Graphics& g, const faceplateDesign::MeterDesign& meter, bool volumeUnits);
    void paintReductionScale (juce::Graphics& g, const faceplateDesign::MeterDesign& meter);
    void paintVolumeScale (juce::Graphics& g, const faceplateDesign::MeterDesign& meter);
    void printOnDial (juce::Graphics& g, const juce::String& owner, PrintedText::Kind kind, const juce::String& text, const juce::Path& ink);
    void paintSections (juce::Graphics& g);
    float sectionTitleHeight() const;
    juce::Path sectionTitle (const faceplateDesign::Section& section, float titleHeight) const;
    void paintSeat (juce::Graphics& g, const faceplateDesign::Knob& knob) const;
    void paintControlLegends (juce::Graphics& g);
    void paintLegend (juce::Graphics& g, const faceplateDesign::Knob& knob);
    void recordLegend (const std::vector<artInk::Print>& prints, const faceplateDesign::Knob& knob, const juce::String& name, bool onThresholdArt);
    void record (const juce::String& owner, PrintedText::Kind kind, const juce::String& text, const juce::Path& ink, bool onThresholdArt = false);

    std::vector<artInk::Print> ticks (const faceplateDesign::Knob& knob, size_t count, const std::vector<float>& degrees, bool major) const;
    std::vector<artInk::Print> scaleTicks (const faceplateDesign::Knob& knob) const;
    std::vector<artInk::Print> legend (const faceplateDesign::Knob& knob, const juce::String& name, const juce::String& unit) const;
    artInk::Print value (const faceplateDesign::Knob& knob, const faceplateDesign::PrintedValue& printed, float radius, float degrees, juce::Colour colour) const;

    void measureAndDraw();
};
