/*
 * Turns the JSON description of the faceplate into a FaceplateLayout by walking the parsed tree
 * from the root down. The small readers at the top absorb missing or mistyped values, so the
 * record readers for knobs, alternates and meters need no error paths and parsing always yields a
 * layout. Presence is tested separately, with hasKey, where an absent record must stay
 * distinguishable from one full of zeros. Nothing is kept between calls except one shared empty
 * list.
 */
#include "editor/FaceplateLayout.h"

namespace
{
// Every read assigns: a missing key reads 0, "", false or an empty list, never the declared default.
float number (const juce::var& object, const char* key)
{
    return static_cast<float> (static_cast<double> (object[key]));
}

// A key that is present with a null value still counts as present; a value that is not an object
// has no keys.
bool hasKey (const juce::var& object, const char* key)
{
    const auto* properties = object.getDynamicObject();
    return properties != nullptr && properties->hasProperty (key);
}

// The result refers into the value passed in, so it must not outlive the JSON tree. The static
// empty list gives values that are not arrays something lasting to refer to.
const juce::Array<juce::var>& list (const juce::var& value)
{
    static const juce::Array<juce::var> empty;
    const auto* elements = value.getArray();
    return elements != nullptr ? *elements : empty;
}

// Lists of numbers may be short or missing; absent elements read 0.
float element (const juce::var& value, int index)
{
    const auto& elements = list (value);
    return juce::isPositiveAndBelow (index, elements.size()) ? static_cast<float> (static_cast<double> (elements.getReference (index)))
                                                             : 0.0f;
}

juce::Point<float> point (const juce::var& object)
{
    return { number (object, "x"), number (object, "y") };
}

juce::Rectangle<float> rectangle (const juce::var& object)
{
    return { number (object, "x"), number (object, "y"), number (object, "w"), number (object, "h") };
}

// The alpha is forced after the hex digits are read, so "102030" gives 0xff102030 and a missing
// colour becomes opaque black.
juce::Colour opaqueColour (const juce::var& text)
{
    return juce::Colour (static_cast<juce::uint32> (text.toString().getHexValue32())).withAlpha (static_cast<juce::uint8> (0xff));
}

juce::Array<juce::Rectangle<float>> labelRectangles (const juce::var& labels)
{
    juce::Array<juce::Rectangle<float>> rectangles;

    // A label without a "rect" still adds an empty rectangle, so each index matches the label's
    // place in the JSON list.
    for (const auto& label : list (labels))
        rectangles.add (rectangle (label["rect"]));

    return rectangles;
}

FaceplateLayout::Knob::Alternate readAlternate (const juce::var& object)
{
    FaceplateLayout::Knob::Alternate alternate;
    alternate.param = object["param"].toString();
    alternate.switchParam = object["switch"].toString();
    alternate.reversed = static_cast<bool> (object["reversed"]);
    alternate.labels = labelRectangles (object["labels"]);

    for (const auto& patch : list (object["patches"]))
        alternate.patches.add (rectangle (patch));

    return alternate;
}

FaceplateLayout::Knob readKnob (const juce::var& object)
{
    FaceplateLayout::Knob knob;
    knob.param = object["param"].toString();
    knob.colour = object["colour"].toString();
    knob.centre = point (object["centre"]);
    knob.scale = number (object, "scale");
    knob.hitRadius = number (object, "hitRadius");
    knob.reversed = static_cast<bool> (object["reversed"]);
    knob.labels = labelRectangles (object["labels"]);

    // The order matches the slots of knob.alternates, and there must be a key for every slot. A
    // missing key leaves its slot empty without moving later ones: "alternate3" alone fills slot
    // 2.
    const char* alternateKeys[] { "alternate", "alternate2", "alternate3", "alternate4" };

    for (size_t slot = 0; slot < knob.alternates.size(); ++slot)
        if (hasKey (object, alternateKeys[slot]))
            knob.alternates[slot] = readAlternate (object[alternateKeys[slot]]);

    return knob;
}
} // namespace

FaceplateLayout::Meter FaceplateLayout::parseMeter (const juce::var& object)
{
    Meter meter;
    meter.rect = rectangle (object["rect"]);
    meter.face = rectangle (object["face"]);
    meter.pivot = point (object["pivot"]);
    meter.needleLength = number (object, "needleLength");
    meter.needleWidth = number (object, "needleWidth");
    meter.hubRadius = number (object, "hubRadius");
    meter.cornerRadius = number (object, "cornerRadius");
    meter.needleColour = opaqueColour (object["needleColour"]);
    meter.hubColour = opaqueColour (object["hubColour"]);

    meter.sweepStart = element (object["sweepDegrees"], 0);
    // Keeps the end from falling below the start: [30, 10] becomes 30 to 30. The span can
    // therefore be zero, but not negative.
    meter.sweepEnd = juce::jmax (element (object["sweepDegrees"], 1), meter.sweepStart);

    for (const auto& tick : list (object["tickValues"]))
        meter.tickValues.add (static_cast<float> (static_cast<double> (tick)));

    // Without a range the meter keeps its defaults of -20 to 3 and a reference of -18. With one,
    // all three are overwritten, so a missing "referenceDbfs" then reads 0.
    if (hasKey (object, "vuRange"))
    {
        meter.hasVuRange = true;
        meter.vuMin = element (object["vuRange"], 0);
        meter.vuMax = juce::jmax (element (object["vuRange"], 1), meter.vuMin);
        meter.referenceDbfs = number (object, "referenceDbfs");
    }

    return meter;
}

FaceplateLayout FaceplateLayout::parse (const juce::String& json)
{
    const auto root = juce::JSON::parse (json);

    FaceplateLayout layout;
    layout.width = number (root, "width");
    layout.height = number (root, "height");
    layout.assetScale = number (root, "assetScale");

    for (const auto& knob : list (root["knobs"]))
        layout.knobs.push_back (readKnob (knob));

    for (const auto& button : list (root["buttons"]))
        layout.buttons.push_back ({ button["param"].toString(), rectangle (button["rect"]) });

    for (const auto& lever : list (root["switches"]))
        layout.switches.push_back ({ lever["param"].toString(), rectangle (lever["slot"]) });

    // An absent meter stays default-built, with empty rectangles and transparent colours.
    if (hasKey (root, "meter"))
        layout.meter = parseMeter (root["meter"]);

    if (hasKey (root, "outputMeter"))
        layout.outputMeter = parseMeter (root["outputMeter"]);

    return layout;
}
