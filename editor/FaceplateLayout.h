#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

/** Where every control of the faceplate sits, in layout units, as read from the embedded layout. */
struct FaceplateLayout
{
    /** One rotary knob with the printed values around it. */
    struct Knob
    {
        /** A second printed scale that a knob can show in place of its own. */
        struct Alternate
        {
            juce::String param;
            juce::String switchParam;
            juce::Array<juce::Rectangle<float>> labels;
            juce::Array<juce::Rectangle<float>> patches;
            bool reversed = false;
        };

        juce::String param;
        juce::String colour;
        juce::Point<float> centre;
        float scale = 1.0f;
        float hitRadius = 0.0f;
        bool reversed = false;
        juce::Array<juce::Rectangle<float>> labels;
        std::array<std::optional<Alternate>, 4> alternates;
    };

    /** A lit push button: `rect` is its lit face. */
    struct Button
    {
        juce::String param;
        juce::Rectangle<float> rect;
    };

    /** A lever switch: a slot wider than tall makes a horizontal switch. */
    struct Switch
    {
        juce::String param;
        juce::Rectangle<float> slot;
    };

    /** A needle meter window with its scale. */
    struct Meter
    {
        juce::Rectangle<float> rect;
        juce::Rectangle<float> face;
        juce::Point<float> pivot;
        float needleLength = 0.0f;
        float needleWidth = 2.0f;
        float hubRadius = 5.0f;
        float cornerRadius = 5.0f;
        juce::Colour needleColour { 0x00000000 };
        juce::Colour hubColour { 0x00000000 };
        float sweepStart = 0.0f;
        float sweepEnd = 0.0f;
        juce::Array<float> tickValues;
        bool hasVuRange = false;
        float vuMin = -20.0f;
        float vuMax = 3.0f;
        float referenceDbfs = -18.0f;
    };

    float width = 1600.0f;
    float height = 720.0f;
    float assetScale = 2.0f;
    std::vector<Knob> knobs;
    std::vector<Button> buttons;
    std::vector<Switch> switches;
    Meter meter;
    Meter outputMeter;

    /** Reads the layout from its JSON text. Text that is not JSON gives a layout without controls. */
    static FaceplateLayout parse (const juce::String& json);

    /** Reads one meter record from its JSON object. */
    static Meter parseMeter (const juce::var& meterObject);
};
