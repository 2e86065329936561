/*
 * Checks FaceplateLayout::parse from two sides. The EmbeddedLayout tests parse the layout text
 * built into the program and compare the result with literal tables, so a change to that text
 * needs the same change here. The FaceplateLayoutParse tests feed in short JSON strings and fix
 * what missing keys, wrong types and unreadable text turn into. The main distinction they hold is
 * between an absent object, which leaves declared defaults alone, and a present but incomplete
 * one, whose missing numbers become 0.
 */
#include "editor/FaceplateLayout.h"
#include "editor/FaceplateResources.h"

#include <gtest/gtest.h>

namespace
{
// One expected knob. The rows are matched to the parsed knobs by index, so their order matters as
// much as their values.
struct KnobRow
{
    const char* param;
    const char* colour;
    float x, y, scale;
    bool reversed;
    // Only the number of labels is compared with the table; their positions are merely required to
    // be non-empty.
    int labelCount;
};

// The knobs of the faceplate, in file order.
const KnobRow knobRows[] {
    { "inputGain", "blue", 141.83f, 287.3f, 0.64f, false, 9 },
    { "lowCut", "red", 141.83f, 424.1f, 0.64f, false, 9 },
    { "highCut", "red", 141.83f, 561.0f, 0.64f, true, 7 },
    { "lowFreq", "red", 282.48f, 288.25f, 0.76f, false, 5 },
    { "lowGain", "dark", 282.48f, 558.0f, 0.76f, false, 9 },
    { "lowMidFreq", "red", 408.11f, 288.25f, 0.76f, false, 5 },
    { "lowMidGain", "dark", 408.11f, 558.0f, 0.76f, false, 9 },
    { "highMidFreq", "red", 533.73f, 288.25f, 0.76f, false, 5 },
    { "highMidGain", "dark", 533.73f, 558.0f, 0.76f, false, 9 },
    { "highShelfFreq", "red", 659.36f, 288.25f, 0.76f, false, 5 },
    { "highShelfGain", "dark", 659.36f, 558.0f, 0.76f, false, 9 },
    { "compressorThreshold", "dark", 794.98f, 288.25f, 0.76f, false, 5 },
    { "compressorAttack", "red", 920.63f, 288.25f, 0.76f, false, 9 },
    { "compressorMakeup", "dark", 794.98f, 558.0f, 0.76f, false, 5 },
    { "compressorRelease", "red", 920.63f, 558.0f, 0.76f, false, 7 },
    { "punch", "dark", 1056.25f, 288.25f, 0.76f, false, 5 },
    { "sustain", "dark", 1056.25f, 558.0f, 0.76f, false, 5 },
    { "tapeType", "red", 1191.88f, 288.25f, 0.76f, false, 4 },
    { "tapeSaturation", "dark", 1191.88f, 558.0f, 0.76f, false, 6 },
    { "wowFlutter", "dark", 1317.5f, 288.25f, 0.76f, false, 5 },
    { "tapeMix", "blue", 1317.5f, 558.0f, 0.76f, false, 5 },
    { "lowShape", "knurl", 282.48f, 426.1f, 0.42f, false, 3 },
    { "lowMidQ", "knurl", 408.11f, 426.1f, 0.42f, false, 2 },
    { "highMidQ", "knurl", 533.73f, 426.1f, 0.42f, false, 2 },
    { "highShape", "knurl", 659.36f, 426.1f, 0.42f, false, 3 },
    { "width", "dark", 1458.16f, 287.3f, 0.64f, false, 5 },
    { "limit", "dark", 1458.16f, 424.1f, 0.64f, false, 5 },
    { "outputGain", "blue", 1458.16f, 561.0f, 0.64f, false, 9 },
    { "compressorRatio", "knurl", 794.98f, 426.1f, 0.42f, false, 4 },
    { "compressorMix", "knurlBlue", 920.63f, 426.1f, 0.42f, false, 2 },
    { "tapeBias", "knurl", 1254.69f, 426.1f, 0.42f, false, 0 },
};

// Compares the four values separately, so a failure names the coordinate that differs. The checks
// are non-fatal and tolerate only float rounding (4 units in the last place), which suits values
// read from decimal text.
void expectRectangle (juce::Rectangle<float> actual, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ (actual.getX(), x);
    EXPECT_FLOAT_EQ (actual.getY(), y);
    EXPECT_FLOAT_EQ (actual.getWidth(), w);
    EXPECT_FLOAT_EQ (actual.getHeight(), h);
}

// GoogleTest constructs a new fixture object for each test, so the text is parsed again each time
// and no test can see another's layout.
class EmbeddedLayout : public testing::Test
{
protected:
    const FaceplateLayout layout = FaceplateLayout::parse (faceplateResources::layoutText());
};
} // namespace

TEST_F (EmbeddedLayout, HasTheDesignSizeAndEveryKnobInFileOrder)
{
    EXPECT_EQ (layout.width, 1600.0f);
    EXPECT_EQ (layout.height, 720.0f);
    EXPECT_EQ (layout.assetScale, 2.0f);
    // Fatal on purpose: the loop below indexes layout.knobs by the table's length and would read
    // past the end of a shorter list.
    ASSERT_EQ (layout.knobs.size(), std::size (knobRows));

    for (size_t i = 0; i < std::size (knobRows); ++i)
    {
        const auto& row = knobRows[i];
        const auto& knob = layout.knobs[i];
        // Adds the knob's name to failures inside the loop, which would otherwise show only
        // values.
        SCOPED_TRACE (row.param);

        EXPECT_EQ (knob.param, row.param);
        EXPECT_EQ (knob.colour, row.colour);
        EXPECT_FLOAT_EQ (knob.centre.x, row.x);
        EXPECT_FLOAT_EQ (knob.centre.y, row.y);
        EXPECT_FLOAT_EQ (knob.scale, row.scale);
        // The hit radius grows with the knob: 44 * 0.64 = 28.16, 44 * 0.76 = 33.44 and 44 * 0.42 =
        // 18.48. The tolerance of half a hundredth accepts a radius written to two decimals.
        EXPECT_NEAR (knob.hitRadius, 44.0f * row.scale, 0.005f);
        EXPECT_EQ (knob.reversed, row.reversed);
        EXPECT_EQ (knob.labels.size(), row.labelCount);

        // A knob without labels, such as tapeBias, passes here without a check; its count of 0 is
        // covered above.
        for (const auto& label : knob.labels)
            EXPECT_FALSE (label.isEmpty());
    }
}

TEST_F (EmbeddedLayout, OnlyTheEqGainKnobsCarryTheThresholdScale)
{
    // Keyed by the knob's own parameter. The pair holds the parameter the alternate scale
    // controls, then the one that switches to it.
    const std::map<juce::String, std::pair<const char*, const char*>> alternates {
        { "lowGain", { "lowDynamicThreshold", "lowDynamic" } },
        { "lowMidGain", { "lowMidDynamicThreshold", "lowMidDynamic" } },
        { "highMidGain", { "highMidDynamicThreshold", "highMidDynamic" } },
        { "highShelfGain", { "highDynamicThreshold", "highDynamic" } },
    };

    // Lives outside the knob loop because it carries the first gain knob's patches over to the
    // later ones.
    std::vector<juce::Rectangle<float>> firstRelativePatches;

    for (const auto& knob : layout.knobs)
    {
        SCOPED_TRACE (knob.param);
        const auto found = alternates.find (knob.param);

        // Starts at 1: slot 0 depends on the knob and is judged below, while the other slots must
        // be empty on all knobs.
        for (size_t slot = 1; slot < knob.alternates.size(); ++slot)
            EXPECT_FALSE (knob.alternates[slot].has_value());

        if (found == alternates.end())
        {
            EXPECT_FALSE (knob.alternates[0].has_value());
            continue;
        }

        // Must stay fatal, as the next line dereferences the optional.
        ASSERT_TRUE (knob.alternates[0].has_value());
        const auto& alternate = *knob.alternates[0];
        EXPECT_EQ (alternate.param, found->second.first);
        EXPECT_EQ (alternate.switchParam, found->second.second);
        EXPECT_FALSE (alternate.reversed);
        EXPECT_EQ (alternate.labels.size(), 5);
        // Also guards the comparison below: with 42 patches on each gain knob, an index into one
        // list is valid in the other.
        ASSERT_EQ (alternate.patches.size(), 42);

        // The same patch set around every gain knob, within the outward rounding of the label and
        // the patch to hundredths of a unit.
        std::vector<juce::Rectangle<float>> relative;

        // Subtracting the centre makes knobs at different places comparable. A patch at x 300
        // around lowGain (centre 282.48) and one at x 425.63 around lowMidGain (centre 408.11)
        // both become 17.52.
        for (const auto& patch : alternate.patches)
            relative.push_back (patch - knob.centre);

        // The first gain knob therefore compares with itself and passes; the real comparison
        // starts with the second.
        if (firstRelativePatches.empty())
            firstRelativePatches = relative;

        for (size_t i = 0; i < relative.size(); ++i)
        {
            EXPECT_NEAR (relative[i].getX(), firstRelativePatches[i].getX(), 0.025f) << "patch " << i;
            EXPECT_NEAR (relative[i].getY(), firstRelativePatches[i].getY(), 0.025f) << "patch " << i;
            EXPECT_NEAR (relative[i].getWidth(), firstRelativePatches[i].getWidth(), 0.025f) << "patch " << i;
            EXPECT_NEAR (relative[i].getHeight(), firstRelativePatches[i].getHeight(), 0.025f) << "patch " << i;
        }
    }
}

TEST_F (EmbeddedLayout, NamesTheTapeKnobsAsTheHelpDoes)
{
    const struct
    {
        const char* param;
        const char* name;
    } names[] {
        { "tapeType", "TAPE TYPE" },
        { "wowFlutter", "WOW / FLUTTER" },
        { "tapeMix", "TAPE MIX" },
    };

    // Reads the raw JSON instead of the fixture's layout, since the check is on the "name" key of
    // the text itself.
    const auto json = juce::JSON::parse (faceplateResources::layoutText());
    const auto* knobs = json["knobs"].getArray();
    // getArray returns null when the value is not an array, so this has to stop the test before
    // the loop dereferences it.
    ASSERT_NE (knobs, nullptr);

    for (const auto& expected : names)
    {
        SCOPED_TRACE (expected.param);
        int found = 0;

        // Runs through the whole list without stopping at a match, so the count exposes a
        // duplicate entry (2) as well as a missing one (0).
        for (const auto& knob : *knobs)
            if (knob["param"].toString() == expected.param)
            {
                EXPECT_EQ (knob["name"].toString(), juce::String (expected.name));
                ++found;
            }

        EXPECT_EQ (found, 1);
    }
}

TEST_F (EmbeddedLayout, ButtonsAndSwitchesInFileOrder)
{
    const struct
    {
        const char* param;
        float x, y, w, h;
    } buttons[] {
        { "eqOn", 439.2f, 654.5f, 40.0f, 40.0f },
        { "compressorOn", 888.91f, 654.5f, 40.0f, 40.0f },
        { "transientOn", 1024.53f, 654.5f, 40.0f, 40.0f },
        { "tapeOn", 1222.97f, 654.5f, 40.0f, 40.0f },
        { "filtersOn", 110.13f, 654.5f, 40.0f, 40.0f },
    };

    const struct
    {
        const char* param;
        float x, y, w, h;
    } switches[] {
        { "masterBypass", 1440.16f, 67.0f, 36.0f, 56.0f },
        { "compressorMode", 764.83f, 657.5f, 56.0f, 34.0f },
        { "transientPosition", 1024.58f, 409.1f, 56.0f, 34.0f },
    };

    // Both sizes are confirmed before either loop indexes the parsed lists by the length of its
    // table.
    ASSERT_EQ (layout.buttons.size(), std::size (buttons));
    ASSERT_EQ (layout.switches.size(), std::size (switches));

    for (size_t i = 0; i < std::size (buttons); ++i)
    {
        EXPECT_EQ (layout.buttons[i].param, buttons[i].param);
        expectRectangle (layout.buttons[i].rect, buttons[i].x, buttons[i].y, buttons[i].w, buttons[i].h);
    }

    for (size_t i = 0; i < std::size (switches); ++i)
    {
        EXPECT_EQ (layout.switches[i].param, switches[i].param);
        expectRectangle (layout.switches[i].slot, switches[i].x, switches[i].y, switches[i].w, switches[i].h);
    }
}

TEST_F (EmbeddedLayout, GainReductionAndOutputMeters)
{
    const auto& reduction = layout.meter;
    // The face is the frame inset by 7 on each side: 723.81 + 7 = 730.81 and 268 - 14 = 254. The
    // pivot sits on the frame's vertical centre line, 723.81 + 134 = 857.81. The output meter
    // follows the same geometry, moved right.
    expectRectangle (reduction.rect, 723.81f, 21.0f, 268.0f, 124.0f);
    expectRectangle (reduction.face, 730.81f, 28.0f, 254.0f, 110.0f);
    EXPECT_FLOAT_EQ (reduction.pivot.x, 857.81f);
    EXPECT_FLOAT_EQ (reduction.pivot.y, 131.75f);
    EXPECT_FALSE (reduction.hasVuRange);
    EXPECT_EQ (reduction.tickValues, (juce::Array<float> { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 20.0f }));

    const auto& output = layout.outputMeter;
    expectRectangle (output.rect, 1120.69f, 21.0f, 268.0f, 124.0f);
    expectRectangle (output.face, 1127.69f, 28.0f, 254.0f, 110.0f);
    EXPECT_FLOAT_EQ (output.pivot.x, 1254.69f);
    EXPECT_FLOAT_EQ (output.pivot.y, 131.75f);
    EXPECT_TRUE (output.hasVuRange);
    // These three values equal the declared defaults, so it is hasVuRange that shows the range was
    // present in the text.
    EXPECT_EQ (output.vuMin, -20.0f);
    EXPECT_EQ (output.vuMax, 3.0f);
    EXPECT_EQ (output.referenceDbfs, -18.0f);
    EXPECT_TRUE (output.tickValues.isEmpty());

    // What the two meters share is checked once for both, so they cannot drift apart in needle,
    // hub or sweep.
    for (const auto* meter : { &reduction, &output })
    {
        EXPECT_FLOAT_EQ (meter->needleLength, 82.28f);
        EXPECT_FLOAT_EQ (meter->needleWidth, 2.1464788732394364f);
        EXPECT_FLOAT_EQ (meter->hubRadius, 4.471830985915493f);
        EXPECT_EQ (meter->cornerRadius, 5.0f);
        EXPECT_EQ (meter->needleColour.getARGB(), 0xffb3261eu);
        EXPECT_EQ (meter->hubColour.getARGB(), 0xff2b261au);
        EXPECT_EQ (meter->sweepStart, -60.0f);
        EXPECT_EQ (meter->sweepEnd, 60.0f);
    }
}

TEST (FaceplateLayoutParse, EveryReadAssignsSoMissingKeysReadZero)
{
    // The knob has only a name and half a centre, so both a missing key and a missing part of a
    // nested object are covered.
    const auto layout = FaceplateLayout::parse (R"({ "knobs": [ { "param": "punch", "centre": { "x": 3 } } ] })");

    EXPECT_EQ (layout.width, 0.0f);
    EXPECT_EQ (layout.height, 0.0f);
    EXPECT_EQ (layout.assetScale, 0.0f);
    ASSERT_EQ (layout.knobs.size(), 1u);
    EXPECT_EQ (layout.knobs[0].param, "punch");
    EXPECT_EQ (layout.knobs[0].colour, "");
    EXPECT_EQ (layout.knobs[0].centre, juce::Point<float> (3.0f, 0.0f));
    EXPECT_EQ (layout.knobs[0].scale, 0.0f) << "the declared default 1 is overwritten";
    EXPECT_EQ (layout.knobs[0].hitRadius, 0.0f);
    EXPECT_TRUE (layout.knobs[0].labels.isEmpty());
}

TEST (FaceplateLayoutParse, TextThatIsNotJsonGivesAnEmptyLayout)
{
    for (const auto* text : { "", "not json", "[1, 2", "{\"width\": }" })
    {
        SCOPED_TRACE (text);
        const auto layout = FaceplateLayout::parse (text);
        EXPECT_EQ (layout.width, 0.0f);
        EXPECT_EQ (layout.height, 0.0f);
        EXPECT_TRUE (layout.knobs.empty());
        EXPECT_TRUE (layout.buttons.empty());
        EXPECT_TRUE (layout.switches.empty());
        EXPECT_FALSE (layout.meter.hasVuRange);
        // The declared default survives because no meter object was read; an empty or partial
        // meter object would give 0, as MeterRecords shows.
        EXPECT_EQ (layout.meter.needleWidth, 2.0f);
    }
}

TEST (FaceplateLayoutParse, ListElementsThatAreNotObjectsGiveEmptyRecords)
{
    const auto layout = FaceplateLayout::parse (R"({ "knobs": [ 7, "text", null ], "buttons": [ true ], "switches": [ [] ] })");

    // An element of the wrong type still takes its place in the list, so 7, "text" and null give
    // three knobs and later elements would keep their index.
    ASSERT_EQ (layout.knobs.size(), 3u);

    for (const auto& knob : layout.knobs)
    {
        EXPECT_TRUE (knob.param.isEmpty());
        // 0 and not the declared 1: the reads run on a non-object too and find nothing.
        EXPECT_EQ (knob.scale, 0.0f);
        EXPECT_TRUE (knob.labels.isEmpty());
    }

    ASSERT_EQ (layout.buttons.size(), 1u);
    EXPECT_TRUE (layout.buttons[0].rect.isEmpty());
    ASSERT_EQ (layout.switches.size(), 1u);
    EXPECT_TRUE (layout.switches[0].param.isEmpty());
}

TEST (FaceplateLayoutParse, AlternatesFillTheSlotOfTheirKey)
{
    // Labels wrap their rectangle in "rect", while patches are bare rectangles. The keys count
    // from 1 and the slots from 0, so "alternate2" lands in alternates[1] and "alternate4" in
    // alternates[3], with the gap between them left empty.
    const auto layout = FaceplateLayout::parse (R"({ "knobs": [ {
        "param": "lowGain",
        "labels": [ { "text": "0", "rect": { "x": 1, "y": 2, "w": 3, "h": 4 } } ],
        "alternate2": { "param": "lowDynamicThreshold", "switch": "lowDynamic", "reversed": true,
                        "labels": [ { "rect": { "x": 5, "y": 6, "w": 7, "h": 8 } } ],
                        "patches": [ { "x": 9, "y": 10, "w": 11, "h": 12 }, { "x": 1, "y": 1, "w": 1, "h": 1 } ] },
        "alternate4": {} } ] })");

    ASSERT_EQ (layout.knobs.size(), 1u);
    const auto& knob = layout.knobs[0];
    ASSERT_EQ (knob.labels.size(), 1);
    expectRectangle (knob.labels[0], 1.0f, 2.0f, 3.0f, 4.0f);

    EXPECT_FALSE (knob.alternates[0].has_value());
    ASSERT_TRUE (knob.alternates[1].has_value());
    EXPECT_FALSE (knob.alternates[2].has_value());
    ASSERT_TRUE (knob.alternates[3].has_value());

    const auto& alternate = *knob.alternates[1];
    EXPECT_EQ (alternate.param, "lowDynamicThreshold");
    EXPECT_EQ (alternate.switchParam, "lowDynamic");
    EXPECT_TRUE (alternate.reversed);
    ASSERT_EQ (alternate.labels.size(), 1);
    expectRectangle (alternate.labels[0], 5.0f, 6.0f, 7.0f, 8.0f);
    ASSERT_EQ (alternate.patches.size(), 2);
    expectRectangle (alternate.patches[0], 9.0f, 10.0f, 11.0f, 12.0f);

    // An empty object still fills its slot: presence of the key decides has_value, not its
    // content.
    EXPECT_TRUE (knob.alternates[3]->param.isEmpty());
    EXPECT_TRUE (knob.alternates[3]->patches.isEmpty());
}

TEST (FaceplateLayoutParse, MeterRecords)
{
    // One meter object and the values expected from it.
    struct Case
    {
        const char* name;
        const char* meterJson;
        // The end is raised to the start when it lies below it: [60, -60] gives 60 and 60. A lone
        // [30] reads its missing end as 0, which is then raised to 30, while [-30] keeps the 0.
        float sweepStart, sweepEnd;
        // True as soon as the key is there, even for an empty list or a plain number.
        bool hasVuRange;
        // Without "vuRange" all three keep their defaults. With it all three are read, so a
        // missing reference becomes 0 instead of -18. The maximum is raised like the sweep's end:
        // [3, -20] gives 3 and 3.
        float vuMin, vuMax, referenceDbfs;
        // The result is opaque whatever the text says: "402b261a" gives 0xff2b261a, its leading 40
        // replaced by ff. A missing colour reads as opaque black.
        juce::uint32 needleColour, hubColour;
    };

    // Lists that are short, missing or not lists never read past their end: absent elements read 0.
    const Case cases[] {
        { "ordered ranges", R"({ "sweepDegrees": [-60, 60], "vuRange": [-20, 3], "referenceDbfs": -18 })", -60.0f, 60.0f, true, -20.0f, 3.0f, -18.0f, 0xff000000, 0xff000000 },
        { "reversed sweep", R"({ "sweepDegrees": [60, -60] })", 60.0f, 60.0f, false, -20.0f, 3.0f, -18.0f, 0xff000000, 0xff000000 },
        { "reversed VU range", R"({ "vuRange": [3, -20], "referenceDbfs": -18 })", 0.0f, 0.0f, true, 3.0f, 3.0f, -18.0f, 0xff000000, 0xff000000 },
        { "VU range without reference", R"({ "vuRange": [-20, 3] })", 0.0f, 0.0f, true, -20.0f, 3.0f, 0.0f, 0xff000000, 0xff000000 },
        { "one-element lists", R"({ "sweepDegrees": [-30], "vuRange": [-10] })", -30.0f, 0.0f, true, -10.0f, 0.0f, 0.0f, 0xff000000, 0xff000000 },
        { "one positive element", R"({ "sweepDegrees": [30] })", 30.0f, 30.0f, false, -20.0f, 3.0f, -18.0f, 0xff000000, 0xff000000 },
        { "empty lists", R"({ "sweepDegrees": [], "vuRange": [] })", 0.0f, 0.0f, true, 0.0f, 0.0f, 0.0f, 0xff000000, 0xff000000 },
        { "not lists", R"({ "sweepDegrees": "wide", "vuRange": 7 })", 0.0f, 0.0f, true, 0.0f, 0.0f, 0.0f, 0xff000000, 0xff000000 },
        { "colours", R"({ "needleColour": "#b3261e", "hubColour": "402b261a" })", 0.0f, 0.0f, false, -20.0f, 3.0f, -18.0f, 0xffb3261e, 0xff2b261a },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The juce::String comes first because two plain character pointers cannot be joined with
        // +.
        const auto layout = FaceplateLayout::parse (juce::String (R"({ "meter": )") + c.meterJson + "}");
        const auto& meter = layout.meter;

        EXPECT_EQ (meter.sweepStart, c.sweepStart);
        EXPECT_EQ (meter.sweepEnd, c.sweepEnd);
        EXPECT_EQ (meter.hasVuRange, c.hasVuRange);
        EXPECT_EQ (meter.vuMin, c.vuMin);
        EXPECT_EQ (meter.vuMax, c.vuMax);
        EXPECT_EQ (meter.referenceDbfs, c.referenceDbfs);
        EXPECT_EQ (meter.needleColour.getARGB(), c.needleColour);
        EXPECT_EQ (meter.hubColour.getARGB(), c.hubColour);

        // A meter object reads every numeric key, so the declared defaults give way to 0.
        EXPECT_EQ (meter.needleWidth, 0.0f);
        EXPECT_EQ (meter.hubRadius, 0.0f);
        EXPECT_EQ (meter.cornerRadius, 0.0f);
    }
}

TEST (FaceplateLayoutParse, WithoutMeterKeysTheMetersKeepTheirDefaults)
{
    // Valid JSON with an unrelated key, so the defaults below come from the absent meter keys and
    // not from a failed parse.
    const auto layout = FaceplateLayout::parse (R"({ "width": 1600 })");

    for (const auto* meter : { &layout.meter, &layout.outputMeter })
    {
        EXPECT_TRUE (meter->rect.isEmpty());
        EXPECT_EQ (meter->needleLength, 0.0f);
        EXPECT_EQ (meter->needleWidth, 2.0f);
        EXPECT_EQ (meter->hubRadius, 5.0f);
        EXPECT_EQ (meter->cornerRadius, 5.0f);
        // Transparent black, the value of a default-constructed juce::Colour, unlike the opaque
        // black a meter object without colours gets.
        EXPECT_EQ (meter->needleColour.getARGB(), 0x00000000u);
        EXPECT_EQ (meter->hubColour.getARGB(), 0x00000000u);
        EXPECT_FALSE (meter->hasVuRange);
        EXPECT_EQ (meter->vuMin, -20.0f);
        EXPECT_EQ (meter->vuMax, 3.0f);
        EXPECT_EQ (meter->referenceDbfs, -18.0f);
        EXPECT_TRUE (meter->tickValues.isEmpty());
    }
}
