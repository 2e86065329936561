/*
 * Turns the faceplate design and the rectangles measured while drawing into one JSON text.
 * layoutJson builds a tree of juce::var objects and arrays through the small helpers, then
 * writeJson walks that tree and prints it, with number choosing the digits. Knobs pair with their
 * measured printing by index, so both lists must share the order of knobs(). Rectangles and points
 * pass through hundredths, which keeps float noise out of the text.
 */
#include "tools/art/LayoutWriter.h"

#include <cstdio>
#include <cstdlib>

using namespace faceplateDesign;

namespace
{
/** JSON object whose keys keep the order they were added in. */
using Object = juce::DynamicObject::Ptr;

Object object()
{
    return new juce::DynamicObject();
}

// Layout figures are kept to hundredths of a unit; the float that holds one reads back as that decimal.
double hundredths (float value)
{
    // For example 82.28f holds about 82.279999, which times 100 rounds to 8228 and comes back as
    // the double 82.28; number then needs just two decimals for it.
    return std::round (static_cast<double> (value) * 100.0) / 100.0;
}

juce::var rect (juce::Rectangle<float> r)
{
    auto o = object();
    o->setProperty ("x", hundredths (r.getX()));
    o->setProperty ("y", hundredths (r.getY()));
    o->setProperty ("w", hundredths (r.getWidth()));
    o->setProperty ("h", hundredths (r.getHeight()));
    // The var takes its own reference to the object, so the object outlives the local pointer
    // released on return.
    return o.get();
}

juce::var point (juce::Point<float> p)
{
    auto o = object();
    o->setProperty ("x", hundredths (p.x));
    o->setProperty ("y", hundredths (p.y));
    return o.get();
}

juce::var numbers (std::initializer_list<double> values)
{
    juce::Array<juce::var> list;

    for (auto v : values)
        list.add (v);

    return list;
}

juce::var labels (const std::vector<juce::String>& texts, const std::vector<juce::Rectangle<float>>& rects)
{
    juce::Array<juce::var> list;

    // The rectangles set the count, so texts needs at least as many entries, in the same order.
    for (size_t i = 0; i < rects.size(); ++i)
    {
        auto label = object();
        label->setProperty ("text", texts[i]);
        label->setProperty ("rect", rect (rects[i]));
        list.add (label.get());
    }

    return list;
}

juce::var knob (const Knob& design, const PanelArt::KnobPrinting& printing)
{
    std::vector<juce::String> texts;

    for (const auto& printed : design.values)
        texts.push_back (printed.text);

    auto o = object();
    o->setProperty ("param", brannoval::idOf (design.param));
    o->setProperty ("colour", design.colour);
    o->setProperty ("reversed", design.reversed);
    o->setProperty ("centre", point (design.centre));
    o->setProperty ("scale", hundredths (design.scale));
    // The radius equals pointerCapSkirtRadius at the knob's scale, and knurled knobs get it too:
    // at scale 1 it reaches 4 units past their cap of 40.
    o->setProperty ("hitRadius", hundredths (44.0f * design.scale));
    o->setProperty ("labels", labels (texts, printing.labels));
    o->setProperty ("name", design.name);

    // A knob with a dynamic side carries a second set of labels for its threshold parameter, plus
    // the patches that cover its gain scale.
    if (const auto band = design.dynamicBand())
    {
        juce::Array<juce::var> patches;

        for (const auto& patch : printing.thresholdPatches)
            patches.add (rect (patch));

        auto alternate = object();
        alternate->setProperty ("param", brannoval::idOf (band->threshold));
        alternate->setProperty ("switch", brannoval::idOf (band->toggle));
        alternate->setProperty ("reversed", false);
        alternate->setProperty ("labels", labels (thresholdValues(), printing.thresholdLabels));
        alternate->setProperty ("patches", patches);
        o->setProperty ("alternate", alternate.get());
    }

    return o.get();
}

juce::var meter (const MeterDesign& design, bool volumeUnits)
{
    auto o = object();
    o->setProperty ("rect", rect (design.rect));
    o->setProperty ("face", rect (design.face));
    o->setProperty ("pivot", point (design.pivot));
    o->setProperty ("needleLength", hundredths (needleLength));
    // This and hubRadius stay unrounded doubles, so number prints as many decimals as they need.
    o->setProperty ("needleWidth", needleWidth);
    o->setProperty ("needleColour", "#b3261e");
    o->setProperty ("hubRadius", hubRadius);
    o->setProperty ("hubColour", "#2b261a");
    o->setProperty ("sweepDegrees", numbers ({ -meterSweepDegrees, meterSweepDegrees }));
    o->setProperty ("cornerRadius", 5);

    // The VU dial needs just its end values, because its angles follow a formula. The reduction
    // dial lists its ticks, since they are spaced by position and not by value.
    if (volumeUnits)
    {
        o->setProperty ("vuRange", numbers ({ vuMin, vuMax }));
        o->setProperty ("referenceDbfs", -18);
    }
    else
    {
        juce::Array<juce::var> ticks;

        for (auto tick : reductionTicksDb())
            ticks.add (static_cast<double> (tick));

        o->setProperty ("tickValues", ticks);
    }

    return o.get();
}

// The shortest plain decimal that reads back as the same double.
juce::String number (double value)
{
    char text[64];

    // Decimals are added until the text parses back to the same double: 0.1 fails as "0" and stops
    // at "0.1", while -18 stops at once as "-18". If no try matches, the text with 17 decimals
    // stands.
    for (int decimals = 0; decimals <= 17; ++decimals)
    {
        std::snprintf (text, sizeof (text), "%.*f", decimals, value);

        if (std::strtod (text, nullptr) == value)
            break;
    }

    return text;
}

// Recurses with depth as the indent, one space per level. Bools are tested before the fallback to
// number, where true would otherwise print as 1; whatever is no object, array, bool or string ends
// there.
void writeJson (juce::String& out, const juce::var& value, int depth)
{
    const auto indent = [depth] (int extra)
    { return juce::String::repeatedString (" ", depth + extra); };

    if (auto* properties = value.getDynamicObject())
    {
        out << "{\n";
        const auto& values = properties->getProperties();

        for (int i = 0; i < values.size(); ++i)
        {
            out << indent (1) << juce::JSON::toString (values.getName (i).toString()) << ": ";
            writeJson (out, values.getValueAt (i), depth + 1);
            out << (i + 1 < values.size() ? ",\n" : "\n");
        }

        out << indent (0) << "}";
    }
    else if (auto* list = value.getArray())
    {
        out << "[";

        // An empty array skips the loop and prints as [], because the line breaks belong to the
        // items.
        for (int i = 0; i < list->size(); ++i)
        {
            out << "\n"
                << indent (1);
            writeJson (out, list->getReference (i), depth + 1);
            out << (i + 1 < list->size() ? "," : "\n" + indent (0));
        }

        out << "]";
    }
    else if (value.isBool())
        out << (static_cast<bool> (value) ? "true" : "false");
    else if (value.isString())
        out << juce::JSON::toString (value);
    else
        out << number (static_cast<double> (value));
}
} // namespace

namespace layoutWriter
{
juce::String layoutJson (const std::vector<PanelArt::KnobPrinting>& printing, int pointerCapSize, int knurledCapSize, int lightSize)
{
    auto root = object();
    root->setProperty ("width", static_cast<double> (width));
    root->setProperty ("height", static_cast<double> (height));
    root->setProperty ("scaleArcDegrees", numbers ({ -sweepDegrees, sweepDegrees }));

    juce::Array<juce::var> knobList;

    // printing needs an entry for each knob, since it is read at the knob's index without a check.
    for (size_t i = 0; i < knobs().size(); ++i)
        knobList.add (knob (knobs()[i], printing[i]));

    root->setProperty ("knobs", knobList);

    juce::Array<juce::var> sectionList;

    for (const auto& section : sections())
    {
        auto o = object();
        o->setProperty ("title", section.title);
        o->setProperty ("rect", rect (section.rect));
        sectionList.add (o.get());
    }

    root->setProperty ("sections", sectionList);

    juce::Array<juce::var> buttonList, switchList;

    for (const auto& button : buttons())
    {
        auto o = object();
        o->setProperty ("param", brannoval::idOf (button.param));
        o->setProperty ("rect", rect (button.rect));
        buttonList.add (o.get());
    }

    for (const auto& lever : switches())
    {
        auto o = object();
        o->setProperty ("param", brannoval::idOf (lever.param));
        o->setProperty ("slot", rect (lever.slot));
        switchList.add (o.get());
    }

    root->setProperty ("buttons", buttonList);
    root->setProperty ("switches", switchList);
    root->setProperty ("meter", meter (reductionMeter(), false));
    root->setProperty ("outputMeter", meter (outputMeter(), true));
    root->setProperty ("assetScale", static_cast<double> (assetScale));

    // The keys are knob colours. Those that begin with knurl are the ones Knob::kind treats as
    // knurled, so they take the knurled cap's size.
    auto caps = object();
    caps->setProperty ("red", pointerCapSize);
    caps->setProperty ("dark", pointerCapSize);
    caps->setProperty ("blue", pointerCapSize);
    caps->setProperty ("knurl", knurledCapSize);
    caps->setProperty ("knurlBlue", knurledCapSize);
    root->setProperty ("capImageSize", caps.get());
    root->setProperty ("lightImageSize", lightSize);

    juce::String out;
    writeJson (out, juce::var (root.get()), 0);
    return out + "\n";
}
} // namespace layoutWriter
