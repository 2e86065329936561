/*
 * Holds the faceplate's design as fixed tables: where each control sits and what is printed around
 * it, plus the areas of sections, meters and notices. Each table is built on the first call and
 * returned by reference, so it stays valid for the rest of the program. Positions are absolute and
 * share one coordinate system with y growing downward, so moving a section does not move what lies
 * in it. Angles are degrees clockwise from straight up. A knob works out its label angles and its
 * dynamic parameters from its own entry.
 */
#include "tools/art/FaceplateDesign.h"

namespace faceplateDesign
{
using brannoval::Param;

namespace
{
    // Words are read as UTF-8, which the first value of the compressor's MIX knob needs, as it has
    // bytes above 127.
    std::vector<PrintedValue> texts (std::initializer_list<const char*> words)
    {
        std::vector<PrintedValue> values;

        for (const auto* word : words)
            values.push_back ({ juce::CharPointer_UTF8 (word), Mark::none });

        return values;
    }

    // Printed symbols take the place of words, so the text of each value stays empty.
    std::vector<PrintedValue> marks (std::initializer_list<Mark> symbols)
    {
        std::vector<PrintedValue> values;

        for (auto symbol : symbols)
            values.push_back ({ {}, symbol });

        return values;
    }

    // knobs() copies these lists into its table, so its first call must come after they are
    // initialised, as any call from main onward does.
    const auto gainValues = texts ({ "-12", "-9", "-6", "-3", "0", "+3", "+6", "+9", "+12" });
    const auto percentValues = texts ({ "0", "25", "50", "75", "100" });
    const auto bipolarValues = texts ({ "-100", "-50", "0", "+50", "+100" });
} // namespace

// Angles listed for the knob take precedence; without them the values are spread evenly from one
// end of the sweep to the other.
float Knob::labelAngle (size_t index) const
{
    // The index is not checked here. Knobs in the table that list angles have exactly one for each
    // value.
    if (! labelDegrees.empty())
        return labelDegrees[index];

    // One value alone would divide by zero below, so it goes straight up. A knob with no values,
    // such as BIAS, gets the same answer.
    if (values.size() < 2)
        return 0.0f;

    // With five values, indices 0 to 4 give -sweep, half of that, 0, half the sweep and +sweep.
    return -sweepDegrees + 2.0f * sweepDegrees * static_cast<float> (index) / static_cast<float> (values.size() - 1);
}

// Finds the threshold and amount parameters that belong to an equalizer gain knob by comparing its
// parameter with a fixed list. Knobs of other parameters get nullopt, so callers must test the
// result.
std::optional<DynamicBand> Knob::dynamicBand() const
{
    struct Band
    {
        Param gain;
        DynamicBand dynamic;
    };

    static constexpr Band bands[] {
        { Param::lowGain, { Param::lowDynamicThreshold, Param::lowDynamic } },
        { Param::lowMidGain, { Param::lowMidDynamicThreshold, Param::lowMidDynamic } },
        { Param::highMidGain, { Param::highMidDynamicThreshold, Param::highMidDynamic } },
        { Param::highShelfGain, { Param::highDynamicThreshold, Param::highDynamic } },
    };

    for (const auto& band : bands)
        if (band.gain == param)
            return band.dynamic;

    return std::nullopt;
}

const std::vector<Knob>& knobs()
{
    // The heights shared by the main knob columns. The narrower input and output columns use
    // heights of their own.
    const float bellRow = 288.25f, shapeRow = 426.1f, gainRow = 558.0f;
    // One angle per printed mark, so these lists must keep the same length as the marks they are
    // used with.
    const std::vector<float> shapeDegrees { -132.26f, 0.0f, 132.26f };
    const std::vector<float> qDegrees { -132.26f, 132.26f };

    // An empty list of angles leaves the spacing to labelAngle. The compressor ratio is the only
    // knob with printed words that sets its own, and its last gap is wider: 95.5 degrees after two
    // of about 72. BIAS sits halfway between the two tape columns, (1191.88 + 1317.5) / 2 =
    // 1254.69.
    static const std::vector<Knob> table {
        { Param::inputGain, "blue", { 141.83f, 287.3f }, 0.64f, false, gainValues, 74.0f, {}, "LEVEL", "dB" },
        { Param::lowCut, "red", { 141.83f, 424.1f }, 0.64f, false, texts ({ "Off", "20", "30", "50", "80", "100", "150", "200", "300" }), 74.0f, {}, "LOW CUT", "Hz" },
        { Param::highCut, "red", { 141.83f, 561.0f }, 0.64f, true, texts ({ "6", "8", "10", "12", "16", "20", "Off" }), 74.0f, {}, "HIGH CUT", "kHz" },
        { Param::lowFreq, "red", { 282.48f, bellRow }, 0.76f, false, texts ({ "30", "50", "60", "70", "100" }), 75.0f, {}, "FREQ", "Hz" },
        { Param::lowGain, "dark", { 282.48f, gainRow }, 0.76f, false, gainValues, 71.0f, {}, "GAIN", "dB" },
        { Param::lowMidFreq, "red", { 408.11f, bellRow }, 0.76f, false, texts ({ "200", "300", "400", "500", "600" }), 75.0f, {}, "FREQ", "Hz" },
        { Param::lowMidGain, "dark", { 408.11f, gainRow }, 0.76f, false, gainValues, 71.0f, {}, "GAIN", "dB" },
        { Param::highMidFreq, "red", { 533.73f, bellRow }, 0.76f, false, texts ({ ".8", "1", "1.5", "2.5", "5" }), 75.0f, {}, "FREQ", "kHz" },
        { Param::highMidGain, "dark", { 533.73f, gainRow }, 0.76f, false, gainValues, 71.0f, {}, "GAIN", "dB" },
        { Param::highShelfFreq, "red", { 659.36f, bellRow }, 0.76f, false, texts ({ "6", "8", "10", "12", "16" }), 75.0f, {}, "FREQ", "kHz" },
        { Param::highShelfGain, "dark", { 659.36f, gainRow }, 0.76f, false, gainValues, 71.0f, {}, "GAIN", "dB" },
        { Param::compressorThreshold, "dark", { 794.98f, bellRow }, 0.76f, false, texts ({ "-40", "-24", "-12", "-6", "0" }), 75.0f, {}, "THRESHOLD", "dB" },
        { Param::compressorAttack, "red", { 920.63f, bellRow }, 0.76f, false, texts ({ ".1", ".2", ".3", ".5", "1", "3", "10", "30", "100" }), 75.0f, {}, "ATTACK", "ms" },
        { Param::compressorMakeup, "dark", { 794.98f, gainRow }, 0.76f, false, texts ({ "0", "3", "6", "9", "12" }), 75.0f, {}, "MAKEUP", "dB" },
        { Param::compressorRelease, "red", { 920.63f, gainRow }, 0.76f, false, texts ({ "50", "100", "200", "300", "500", "750", "1k" }), 75.0f, {}, "RELEASE", "ms" },
        { Param::punch, "dark", { 1056.25f, bellRow }, 0.76f, false, bipolarValues, 75.0f, {}, "PUNCH", "%" },
        { Param::sustain, "dark", { 1056.25f, gainRow }, 0.76f, false, bipolarValues, 75.0f, {}, "SUSTAIN", "%" },
        { Param::tapeType, "red", { 1191.88f, bellRow }, 0.76f, false, texts ({ "1/4", "7.5", "15", "30" }), 75.0f, {}, "TAPE TYPE", "ips" },
        { Param::tapeSaturation, "dark", { 1191.88f, gainRow }, 0.76f, false, texts ({ "0", "20", "40", "60", "80", "100" }), 75.0f, {}, "SATURATION", "%" },
        { Param::wowFlutter, "dark", { 1317.5f, bellRow }, 0.76f, false, percentValues, 75.0f, {}, "WOW / FLUTTER", "%" },
        { Param::tapeMix, "blue", { 1317.5f, gainRow }, 0.76f, false, percentValues, 75.0f, {}, "TAPE MIX", "%" },
        { Param::lowShape, "knurl", { 282.48f, shapeRow }, 0.42f, false, marks ({ Mark::lowShelf, Mark::wideBell, Mark::narrowBell }), 86.0f, shapeDegrees, "SHAPE", {} },
        { Param::lowMidQ, "knurl", { 408.11f, shapeRow }, 0.42f, false, marks ({ Mark::wideBell, Mark::narrowBell }), 86.0f, qDegrees, "Q", {} },
        { Param::highMidQ, "knurl", { 533.73f, shapeRow }, 0.42f, false, marks ({ Mark::wideBell, Mark::narrowBell }), 86.0f, qDegrees, "Q", {} },
        { Param::highShape, "knurl", { 659.36f, shapeRow }, 0.42f, false, marks ({ Mark::highShelf, Mark::wideBell, Mark::narrowBell }), 86.0f, shapeDegrees, "SHAPE", {} },
        { Param::width, "dark", { 1458.16f, 287.3f }, 0.64f, false, texts ({ "0", "50", "100", "125", "150" }), 74.0f, {}, "WIDTH", "%" },
        { Param::limit, "dark", { 1458.16f, 424.1f }, 0.64f, false, texts ({ "-12", "-9", "-6", "-3", "0" }), 74.0f, {}, "LIMIT", "dB" },
        { Param::outputGain, "blue", { 1458.16f, 561.0f }, 0.64f, false, gainValues, 74.0f, {}, "LEVEL", "dB" },
        { Param::compressorRatio, "knurl", { 794.98f, shapeRow }, 0.42f, false, texts ({ "2", "4", "8", "20" }), 86.0f, { -105.01f, -32.77f, 39.49f, 134.99f }, "RATIO", {} },
        { Param::compressorMix, "knurlBlue", { 920.63f, shapeRow }, 0.42f, false, texts ({ "\xe2\x88\x92", "+" }), 86.0f, {}, "MIX", {} },
        { Param::tapeBias, "knurl", { 1254.69f, shapeRow }, 0.42f, false, {}, 86.0f, {}, "BIAS", {} },
    };

    return table;
}

const std::vector<Button>& buttons()
{
    // The squares are centred about 11.7 units left of the axis they belong to: the equalizer
    // button at 459.2, against 470.92 for the middle of its four columns. Only the filter button
    // has a caption of its own.
    static const std::vector<Button> table {
        { Param::eqOn, { 439.2f, 654.5f, 40.0f, 40.0f }, {} },
        { Param::compressorOn, { 888.91f, 654.5f, 40.0f, 40.0f }, {} },
        { Param::transientOn, { 1024.53f, 654.5f, 40.0f, 40.0f }, {} },
        { Param::tapeOn, { 1222.97f, 654.5f, 40.0f, 40.0f }, {} },
        { Param::filtersOn, { 110.13f, 654.5f, 40.0f, 40.0f }, "FILTERS" },
    };

    return table;
}

const std::vector<Switch>& switches()
{
    // The bypass switch is centred on the output column: 1440.16 + 18 = 1458.16.
    static const std::vector<Switch> table {
        { Param::masterBypass, { 1440.16f, 67.0f, 36.0f, 56.0f }, "ON", "OFF", false },
        { Param::compressorMode, { 764.83f, 657.5f, 56.0f, 34.0f }, "MU", "FET", true },
        { Param::transientPosition, { 1024.58f, 409.1f, 56.0f, 34.0f }, "PRE", "POST", false },
    };

    return table;
}

const std::vector<Section>& sections()
{
    // Listed from left to right, with gaps of 14 units next to INPUT and OUTPUT and about 4
    // between the inner sections.
    static const std::vector<Section> table {
        { "INPUT", { 78.0f, 158.0f, 127.67f, 544.0f } },
        { "EQUALIZER", { 219.67f, 158.0f, 502.5f, 544.0f } },
        { "COMPRESSOR", { 726.17f, 158.0f, 257.27f, 544.0f } },
        { "TRANSIENT", { 987.44f, 158.0f, 131.63f, 544.0f } },
        { "TAPE", { 1123.06f, 158.0f, 257.25f, 544.0f } },
        { "OUTPUT", { 1394.31f, 158.0f, 127.69f, 544.0f } },
    };

    return table;
}

const std::vector<ColumnHeading>& columnHeadings()
{
    // The x values repeat those of the equalizer columns in knobs(), so the two must change
    // together.
    static const std::vector<ColumnHeading> table {
        { "LOW", { 282.48f, 197.0f } },
        { "LOW MID", { 408.11f, 197.0f } },
        { "HIGH MID", { 533.73f, 197.0f } },
        { "HIGH", { 659.36f, 197.0f } },
    };

    return table;
}

const std::vector<juce::String>& thresholdValues()
{
    // The same five texts as on the compressor's threshold knob, kept as a separate list: a change
    // to one does not reach the other.
    static const std::vector<juce::String> values { "-40", "-24", "-12", "-6", "0" };
    return values;
}

MeterDesign reductionMeter()
{
    // The second rectangle is the first one drawn in by 7 units on each side. The point lies on
    // the vertical centre line, 723.81 + 134 = 857.81, and 6.25 above the lower edge of the inner
    // rectangle.
    return { { 723.81f, 21.0f, 268.0f, 124.0f }, { 730.81f, 28.0f, 254.0f, 110.0f }, { 857.81f, 131.75f } };
}

MeterDesign outputMeter()
{
    // The same measures as the reduction meter, moved 396.88 to the right.
    return { { 1120.69f, 21.0f, 268.0f, 124.0f }, { 1127.69f, 28.0f, 254.0f, 110.0f }, { 1254.69f, 131.75f } };
}

const std::vector<float>& reductionTicksDb()
{
    // The steps widen with the reduction: 1 dB up to 4, 2 dB up to 8, then 4 dB up to 20.
    static const std::vector<float> ticks { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 20.0f };
    return ticks;
}

juce::Rectangle<float> serialArea()
{
    return { 74.0f, 71.0f, 300.0f, 20.0f };
}

juce::Rectangle<float> updateNoticeArea()
{
    // Shares its left edge with the serial area and starts 24 units below it.
    return { 74.0f, 115.0f, 230.0f, 20.0f };
}

juce::Rectangle<float> meterSourceArea()
{
    // Spans the space between the two meters, whose facing edges are at 991.81 and 1120.69.
    return { 991.0f, 73.0f, 130.0f, 76.0f };
}

// Zero degrees points up, and y is subtracted because it grows downward. Around (100, 100) with a
// radius of 50, 0 degrees gives (100, 50) and 90 degrees gives (150, 100).
juce::Point<float> polar (juce::Point<float> centre, float radius, float degrees)
{
    const auto radians = juce::degreesToRadians (degrees);
    return { centre.x + radius * std::sin (radians), centre.y - radius * std::cos (radians) };
}
} // namespace faceplateDesign
