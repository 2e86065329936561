/*
 * Checks what a host and a user see of the processor's parameters: order, names, defaults, ranges,
 * printed text and typed input. The fixture builds a fresh processor for each test, so values
 * start at their defaults, and its helpers turn an id into a parameter and a plain value into
 * text. The ValueTexts and RangeMappings tests call formatters and ranges directly, without a
 * processor; the fixture tests then check the parameters built on them, where values travel
 * normalised from 0 to 1.
 */
#include "engine/processor/PluginProcessor.h"
#include "engine/processor/ValueTexts.h"
#include "tests/support/CommaDecimalLocale.h"
#include "tests/support/ParameterTable.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace brannoval;
using test::hostOrder;

class ParameterLayoutTest : public testing::Test
{
protected:
    // EXPECT reports an unknown id by name, since gtest's ASSERT macros cannot be used in a
    // function that returns a value. Pass ids that exist: the reference needs a real parameter
    // behind it.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* found = processor.apvts.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    // Takes the value in the parameter's own units. getText() wants a normalised position, so the
    // value goes through convertTo0to1(), which in JUCE also clamps it and snaps it to the
    // parameter's step.
    juce::String textAt (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        return p.getText (p.convertTo0to1 (value), 1024);
    }

    DruskStripAudioProcessor processor;
};

TEST_F (ParameterLayoutTest, HostSeesTheParametersInOrderWithNamesLabelsAndDefaults)
{
    const auto& parameters = processor.getParameters();
    // Fatal, because the loop uses one index for both lists and a longer parameter list would read
    // past the end of the table.
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (hostOrder)));

    std::set<juce::String> ids;

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& row = hostOrder[index];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (row.id);

        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (1024), row.name);
        EXPECT_EQ (p->getLabel(), row.label);
        EXPECT_EQ (p->getCurrentValueAsText(), row.defaultText);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, row.minimum);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, row.maximum);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        ids.insert (row.id);
    }

    EXPECT_EQ (ids.size(), numParameters);
}

TEST_F (ParameterLayoutTest, EveryEngineIdNamesAParameter)
{
    for (auto* id : parameterIds)
        EXPECT_NE (processor.apvts.getRawParameterValue (id), nullptr) << id;
}

// One formatter call and the text it must give. std::function lets rows mix plain functions such
// as formatHz with the callables that formatCut() and the table formatters build.
struct TextCase
{
    std::function<juce::String (float)> format;
    float input;
    const char* expected;
};

TEST (ValueTexts, FormatTheirInputsAsPrinted)
{
    // Cut formatters take a knob position. 0 is Off, 0 to 1 brings in the first frequency as a
    // percentage, and from 1 on the position less one indexes the table: high cut 1.5 lies between
    // 20 and 16 kHz, sqrt(20000 * 16000) = 17889, printed as 17.9 kHz.
    const auto lowCut = formatCut (toVector (tables::lowCutFrequenciesHz));
    const auto highCut = formatCut (toVector (tables::highCutFrequenciesHz));
    // These tables have no Off position, so 0 is the first entry. Between entries the path is
    // geometric: low bell 3.5 lies between 70 and 100 Hz, sqrt(7000) = 83.7, printed as 84 Hz.
    const auto lowBell = formatTableHz (toVector (tables::lowBellFrequenciesHz));
    const auto highMid = formatTableHz (toVector (tables::highMidFrequenciesHz));
    const auto attack = formatTableMs (toVector (tables::compressorAttackTimesMs));
    const auto release = formatTableMs (toVector (tables::compressorReleaseTimesMs));

    // Exact halves go to the even digit: 20.5 gives 20, 21.5 gives 22, and signed 1.5 and 2.5 both
    // give +2. Hz and ms choose unit and decimals before rounding, so 999.5 prints as 1000 Hz, not
    // 1.00 kHz. Ratios switch earlier: 9.95 already prints as 10:1. Tape blends very near a whole
    // position drop the percentage, as 2.99 does while 2.97 still shows 97%. Shape is a shelf
    // below 0.4, mixed from there to 0.5, then a bell.
    const TextCase cases[] {
        { formatHz, 20.5f, "20 Hz" },
        { formatHz, 21.5f, "22 Hz" },
        { formatHz, 999.5f, "1000 Hz" },
        { formatHz, 1000.0f, "1.00 kHz" },
        { formatHz, 9999.0f, "10.00 kHz" },
        { formatHz, 10000.0f, "10.0 kHz" },
        { formatHz, 12345.0f, "12.3 kHz" },
        { formatMs, 0.1f, "0.10 ms" },
        { formatMs, 1.0f, "1.0 ms" },
        { formatMs, 9.96f, "10.0 ms" },
        { formatMs, 10.0f, "10 ms" },
        { formatMs, 10.5f, "10 ms" },
        { formatMs, 999.6f, "1000 ms" },
        { formatMs, 1000.0f, "1.00 s" },
        { formatMs, 1234.0f, "1.23 s" },
        { lowCut, 0.0f, "Off" },
        { lowCut, 0.004f, "Off" },
        { lowCut, 0.25f, "20 Hz 25%" },
        { lowCut, 0.5f, "20 Hz 50%" },
        { lowCut, 1.0f, "20 Hz" },
        { lowCut, 1.5f, "24 Hz" },
        { lowCut, 3.5f, "63 Hz" },
        { lowCut, 7.5f, "245 Hz" },
        { lowCut, 8.0f, "300 Hz" },
        { highCut, 0.5f, "20.0 kHz 50%" },
        { highCut, 1.0f, "20.0 kHz" },
        { highCut, 1.5f, "17.9 kHz" },
        { highCut, 2.0f, "16.0 kHz" },
        { highCut, 5.5f, "6.93 kHz" },
        { highCut, 6.0f, "6.00 kHz" },
        { lowBell, 0.0f, "30 Hz" },
        { lowBell, 0.5f, "39 Hz" },
        { lowBell, 2.0f, "60 Hz" },
        { lowBell, 3.5f, "84 Hz" },
        { lowBell, 4.0f, "100 Hz" },
        { highMid, 0.5f, "894 Hz" },
        { highMid, 1.0f, "1.00 kHz" },
        { highMid, 1.5f, "1.22 kHz" },
        { highMid, 3.5f, "3.54 kHz" },
        { attack, 0.0f, "0.10 ms" },
        { attack, 0.5f, "0.14 ms" },
        { attack, 3.5f, "0.71 ms" },
        { attack, 4.0f, "1.0 ms" },
        { attack, 4.5f, "1.7 ms" },
        { attack, 6.0f, "10 ms" },
        { attack, 7.5f, "55 ms" },
        { attack, 8.0f, "100 ms" },
        { release, 0.0f, "50 ms" },
        { release, 0.5f, "71 ms" },
        { release, 4.5f, "612 ms" },
        { release, 5.5f, "866 ms" },
        { release, 6.0f, "1.00 s" },
        { formatSigned, -100.0f, "-100" },
        { formatSigned, -0.5f, "0" },
        { formatSigned, 0.5f, "0" },
        { formatSigned, 1.0f, "+1" },
        { formatSigned, 1.5f, "+2" },
        { formatSigned, 2.5f, "+2" },
        { formatThreshold, -24.0f, "-24.0" },
        { formatThreshold, 0.0f, "0.0" },
        { formatTapeType, 0.0f, "Cassette" },
        { formatTapeType, 0.01f, "Cassette" },
        { formatTapeType, 0.5f, "Cassette / 7.5 IPS 50%" },
        { formatTapeType, 1.0f, "7.5 IPS" },
        { formatTapeType, 1.25f, "7.5 IPS / 15 IPS 25%" },
        { formatTapeType, 2.5f, "15 IPS / 30 IPS 50%" },
        { formatTapeType, 2.97f, "15 IPS / 30 IPS 97%" },
        { formatTapeType, 2.99f, "30 IPS" },
        { formatTapeType, 3.0f, "30 IPS" },
        { formatShape, 0.0f, "SHELF 0.7" },
        { formatShape, 0.2f, "SHELF 1.1" },
        { formatShape, 0.39f, "SHELF 1.4" },
        { formatShape, 0.4f, "SHELF / BELL" },
        { formatShape, 0.45f, "SHELF / BELL" },
        { formatShape, 0.5f, "BELL Q 0.7" },
        { formatShape, 0.75f, "BELL Q 1.7" },
        { formatShape, 1.0f, "BELL Q 4.0" },
        { formatQ, 0.4f, "Q 0.40" },
        { formatQ, 0.8f, "Q 0.80" },
        { formatQ, 1.0f, "Q 1.0" },
        { formatQ, 3.0f, "Q 3.0" },
        { formatRatio, 1.5f, "1.5:1" },
        { formatRatio, 4.0f, "4.0:1" },
        { formatRatio, 9.9f, "9.9:1" },
        { formatRatio, 9.95f, "10:1" },
        { formatRatio, 20.0f, "20:1" },
        { formatLimit, 0.0f, "Off" },
        { formatLimit, -0.04f, "Off" },
        { formatLimit, -0.1f, "-0.1 dB" },
        { formatLimit, -3.0f, "-3.0 dB" },
        { formatLimit, -12.0f, "-12.0 dB" },
        { formatWidth, 0.0f, "0 %" },
        { formatWidth, 100.0f, "100 %" },
        { formatWidth, 100.5f, "100 %" },
        { formatWidth, 101.5f, "102 %" },
        { formatWidth, 150.0f, "150 %" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.input), c.expected) << "input " << c.input;
}

// Halfway between two entries means equal ratios, not equal differences: 3.5 gives 83.67 here,
// where a straight line would give 85. Positions outside the table hold the end entries, so -1
// reads 30 and 9 reads 100.
TEST (ValueTexts, TableValueAtInterpolatesGeometricallyAndClamps)
{
    const auto& table = tables::lowBellFrequenciesHz;
    EXPECT_FLOAT_EQ (tableValueAt (table, -1.0f), 30.0f);
    EXPECT_FLOAT_EQ (tableValueAt (table, 9.0f), 100.0f);
    EXPECT_FLOAT_EQ (tableValueAt (table, 2.0f), 60.0f);
    EXPECT_NEAR (tableValueAt (table, 3.5f), 70.0 * std::sqrt (100.0 / 70.0), 1.0e-3);
}

struct MappingCase
{
    juce::NormalisableRange<float> range;
    float normalised;
    float value;
    float tolerance;
};

TEST (RangeMappings, MapNormalisedValuesBothWays)
{
    // Neighbouring steps lie 0.125 apart on the knob whatever their distance in dB. Between two
    // steps the path is straight, so 0.15625 is a quarter of the way from -32 to -24, which is
    // -30.
    const auto thresholds = printedStepsRange (toVector (tables::thresholdStepsDb));

    // Q and ratio are geometric, so the centre is the geometric mean of the ends: sqrt(0.4 * 3) =
    // 1.0954 and sqrt(1.5 * 20) = 5.477. Width bends at the centre instead: the lower half covers
    // 0 to 100 and the upper half 100 to 150, so 0.75 gives 125.
    const MappingCase cases[] {
        { thresholds, 0.0f, -40.0f, 1.0e-5f },
        { thresholds, 0.125f, -32.0f, 1.0e-5f },
        { thresholds, 0.25f, -24.0f, 1.0e-5f },
        { thresholds, 0.375f, -18.0f, 1.0e-5f },
        { thresholds, 0.5f, -12.0f, 1.0e-5f },
        { thresholds, 0.75f, -6.0f, 1.0e-5f },
        { thresholds, 0.875f, -3.0f, 1.0e-5f },
        { thresholds, 1.0f, 0.0f, 1.0e-5f },
        { thresholds, 0.15625f, -30.0f, 1.0e-5f },
        { qRange(), 0.0f, 0.4f, 1.0e-6f },
        { qRange(), 0.5f, 1.0954f, 1.0e-4f },
        { qRange(), 1.0f, 3.0f, 1.0e-5f },
        { qRange(), 0.344f, 0.8f, 2.0e-4f },
        { ratioRange(), 0.5f, 5.477f, 1.0e-3f },
        { ratioRange(), 1.0f, 20.0f, 0.0f },
        { ratioRange(), 0.3787f, 4.0f, 2.0e-3f },
        { widthRange(), 0.25f, 50.0f, 0.0f },
        { widthRange(), 0.5f, 100.0f, 0.0f },
        { widthRange(), 0.75f, 125.0f, 0.0f },
        { widthRange(), 1.0f, 150.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (c.range.convertFrom0to1 (c.normalised), c.value, c.tolerance) << "normalised " << c.normalised;
        EXPECT_NEAR (c.range.convertTo0to1 (c.value), c.normalised, 1.0e-3f) << "value " << c.value;
    }
}

TEST (RangeMappings, SnapToLegalValues)
{
    const auto thresholds = printedStepsRange (toVector (tables::thresholdStepsDb));

    const std::tuple<juce::NormalisableRange<float>, float, float> cases[] {
        { thresholds, -41.0f, -40.0f },
        { thresholds, -23.96f, -24.0f },
        { thresholds, 1.0f, 0.0f },
        { qRange(), 0.3f, 0.4f },
        { qRange(), 3.2f, 3.0f },
        { qRange(), 1.0954f, 1.1f },
        { ratioRange(), 5.4772f, 5.4772f },
        { ratioRange(), 30.0f, 20.0f },
        { widthRange(), 100.4f, 100.0f },
        { widthRange(), 100.5f, 101.0f },
        { widthRange(), 170.0f, 150.0f },
    };

    for (const auto& [range, value, snapped] : cases)
        EXPECT_FLOAT_EQ (range.snapToLegalValue (value), snapped) << "value " << value;
}

// The stored value is already snapped, which is why lowMidQ holds 1.1 where the range alone gives
// 1.0954. For lowCut the 4.0 is a knob position, and the last check reads it as 80 Hz.
TEST_F (ParameterLayoutTest, NormalisedCentreMeansWhatTheKnobsPrint)
{
    const std::pair<const char*, float> cases[] {
        { "punch", 0.0f },
        { "lowCut", 4.0f },
        { "compressorThreshold", -12.0f },
        { "lowMidQ", 1.1f },
        { "compressorRatio", 5.4772f },
        { "width", 100.0f },
        { "limit", -6.0f },
    };

    for (const auto& [id, expected] : cases)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (0.5f);
        EXPECT_NEAR (processor.apvts.getRawParameterValue (id)->load(), expected, 1.0e-3f) << id;
    }

    EXPECT_EQ (parameter ("lowCut").getCurrentValueAsText(), "80 Hz");
}

TEST_F (ParameterLayoutTest, StoredValuesSnapToTheirSteps)
{
    const std::tuple<const char*, float, float> cases[] {
        { "lowGain", 3.04f, 3.0f },
        { "compressorThreshold", -23.96f, -24.0f },
        { "width", 100.4f, 100.0f },
        { "compressorAttack", 1.37f, 1.37f },
    };

    for (const auto& [id, value, stored] : cases)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        EXPECT_NEAR (processor.apvts.getRawParameterValue (id)->load(), stored, 1.0e-4f) << id;
    }
}

TEST_F (ParameterLayoutTest, PlainParametersShowTheFrameworkText)
{
    EXPECT_EQ (textAt ("lowGain", 3.0f), "3.0");
    EXPECT_EQ (parameter ("lowGain").getLabel(), "dB");
    EXPECT_EQ (textAt ("tapeSaturation", 20.0f), "20");
    EXPECT_EQ (parameter ("tapeSaturation").getLabel(), "%");
    EXPECT_EQ (textAt ("limit", -3.0f), "-3.0 dB");
    EXPECT_EQ (textAt ("punch", 35.0f), "+35");
}

TEST_F (ParameterLayoutTest, EveryTextIsTheSameUnderACommaDecimalLocale)
{
    // Positions such as 0.13 and 0.37 make texts carry decimals, where a locale-dependent
    // formatter would print a comma.
    const float positions[] { 0.0f, 0.13f, 0.37f, 0.5f, 0.81f, 1.0f };
    const auto [classic, commaDecimals] = testSupport::inClassicThenCommaDecimalLocale ([&]
                                                                                        {
        juce::StringArray texts;

        for (auto* p : processor.getParameters())
            for (const auto position : positions)
                texts.add (p->getName (64) + ": " + p->getText (position, 1024) + " / " + p->getText (position, 3));

        return texts; });

    EXPECT_EQ (commaDecimals.joinIntoString ("\n"), classic.joinIntoString ("\n"));
    // Equal lists could still be equally wrong, so one known entry is checked whole: -3.1 with a
    // point, then the same text cut to its first three characters.
    EXPECT_TRUE (classic.contains ("Low Bell: -3.1 / -3."));
}

TEST_F (ParameterLayoutTest, TypedTextIsReadInTheParametersOwnUnits)
{
    auto& threshold = parameter ("compressorThreshold");
    EXPECT_NEAR (threshold.convertFrom0to1 (threshold.getValueForText ("-6")), -6.0f, 1.0e-4f);

    // A table position, not milliseconds: "5 ms" selects entry 5 (3 ms).
    auto& attack = parameter ("compressorAttack");
    EXPECT_NEAR (attack.convertFrom0to1 (attack.getValueForText ("5 ms")), 5.0f, 1.0e-4f);
    EXPECT_EQ (attack.getText (attack.getValueForText ("5 ms"), 0), "3.0 ms");

    auto& lowCut = parameter ("lowCut");
    // Typed numbers are positions for the cut too: 100 does not mean 100 Hz but lies beyond the
    // last position, so it is clamped to 8.
    EXPECT_FLOAT_EQ (lowCut.convertFrom0to1 (lowCut.getValueForText ("100")), 8.0f);
}

// Indexes 34 and 41 are the two ends of a run of eight slots, so a parameter inserted or removed
// ahead of them moves both and fails here.
TEST_F (ParameterLayoutTest, DynamicSwitchPrecedesItsThreshold)
{
    const auto& parameters = processor.getParameters();
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[34])->getParameterID(), "lowDynamic");
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[41])->getParameterID(), "highDynamicThreshold");
}

} // namespace
