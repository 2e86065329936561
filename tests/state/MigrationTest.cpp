/*
 * Checks how settings saved by earlier versions are brought up to version 8. The first test hands
 * migrateSettings one version number at a time and compares the remaining children as text, so a
 * single step is seen alone. The second sends one old state through state::loadXml with a wrapper
 * that records the step numbers, then reads the resulting parameters. The last two cover how the
 * version attribute is read as a number and what a ratio that is not finite becomes after a load.
 */
#include "StateTestHelpers.h"

#include "state/StateXml.h"

#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace brannoval::test
{
namespace
{
    // An empty version leaves the attribute out altogether, while a blank is still written. The
    // result is dereferenced unchecked by the callers, so the children must be well-formed:
    // parseXML returns null for text it cannot parse.
    std::unique_ptr<juce::XmlElement> stateElement (const juce::String& version, const juce::String& children)
    {
        const auto versionAttribute = version.isEmpty() ? juce::String() : " stateVersion=\"" + version + "\"";
        return juce::parseXML ("<Parameters" + versionAttribute + ">" + children + "</Parameters>");
    }

    // An empty value gives a PARAM without a value attribute. Ids and values go in unescaped, so
    // they must hold no quotes or markup.
    juce::String children (const std::vector<std::pair<juce::String, juce::String>>& idsAndValues)
    {
        juce::String text;

        for (const auto& [id, value] : idsAndValues)
            text << "<PARAM id=\"" << id << "\"" << (value.isEmpty() ? juce::String() : " value=\"" + value + "\"") << "/>";

        return text;
    }

    // Order and duplicates are kept, so the text also shows which of two equal ids a step touched.
    juce::String describe (const juce::XmlElement& element)
    {
        juce::StringArray parts;

        for (auto* child : element.getChildIterator())
            parts.add (child->getStringAttribute ("id") + "=" + child->getStringAttribute ("value", "(none)"));

        return parts.joinIntoString (" ");
    }
} // namespace

TEST (Migration, EachStepChangesOnlyWhatItOwns)
{
    struct Case
    {
        int fromVersion;
        std::vector<std::pair<juce::String, juce::String>> before;
        const char* after;
    };

    // Step 1 drops the first adt and the first adtWidth and leaves later duplicates. Step 3 turns
    // a shape of 0.5 or more into 0.0 and the others, abc and nan included, into 0.5. Step 4
    // limits a dynamic threshold to -12..0; step 7 triples it and limits it to -40..0, so -4
    // becomes -12 and -20 becomes -40. In step 6 the ratio is a position in 2, 4, 8, 20: halves go
    // to the even position, so 1.5 and 2.5 both give 8, and a missing value counts as 0.
    const Case cases[] {
        { 1, { { "adt", "1" }, { "lowGain", "2" }, { "adt", "3" }, { "adtWidth", "4" }, { "adtWidth", "5" } }, "lowGain=2 adt=3 adtWidth=5" },
        { 1, { { "lowGain", "2" } }, "lowGain=2" },
        { 2, { { "adt", "1" }, { "lowShape", "0.7" }, { "compressorRatio", "1" } }, "adt=1 lowShape=0.7 compressorRatio=1" },
        { 3, { { "lowShape", "0.7" }, { "highShape", "0.5" }, { "lowShape", "0.49" }, { "highShape", "abc" }, { "lowShape", "nan" }, { "lowGain", "0.7" } }, "lowShape=0.0 highShape=0.0 lowShape=0.5 highShape=0.5 lowShape=0.5 lowGain=0.7" },
        { 4, { { "lowDynamicThreshold", "-20" }, { "highDynamicThreshold", "5" }, { "lowMidDynamicThreshold", "-6" }, { "highMidDynamicThreshold", "-inf" }, { "lowDynamicthreshold", "-20" }, { "compressorThreshold", "-20" }, { "lowDynamicThreshold", "nan" } }, "lowDynamicThreshold=-12.0 highDynamicThreshold=0.0 lowMidDynamicThreshold=-6.0 highMidDynamicThreshold=-inf "
                                                                                                                                                                                                                                                                     "lowDynamicthreshold=-20 compressorThreshold=-20 lowDynamicThreshold=nan" },
        { 5, { { "lowGain", "1" } }, "lowGain=1 transientPosition=0.0" },
        { 5, { { "transientPosition", "1" } }, "transientPosition=1" },
        { 6, { { "highShelfFreq", "4" }, { "compressorRatio", "2.5" }, { "compressorRatio", "-1" }, { "compressorRatio", "7" }, { "compressorRatio", "0.5" }, { "compressorRatio", "1.5" }, { "compressorRatio", "1e300" }, { "compressorRatio", "nan" }, { "compressorRatio", "inf" }, { "compressorRatio", "" } }, "highShelfFreq=5.0 compressorRatio=8.0 compressorRatio=2.0 compressorRatio=20.0 compressorRatio=2.0 "
                                                                                                                                                                                                                                                                                                                     "compressorRatio=8.0 compressorRatio=20.0 compressorRatio=nan compressorRatio=inf compressorRatio=2.0" },
        { 7, { { "lowDynamicThreshold", "-4" }, { "highDynamicThreshold", "-20" }, { "lowMidDynamicThreshold", "1" }, { "compressorThreshold", "-4" } }, "lowDynamicThreshold=-12.0 highDynamicThreshold=-40.0 lowMidDynamicThreshold=0.0 compressorThreshold=-4" },
        { 0, { { "adt", "1" }, { "lowShape", "0.7" } }, "adt=1 lowShape=0.7" },
        { 8, { { "adt", "1" }, { "lowShape", "0.7" } }, "adt=1 lowShape=0.7" },
        { -1, { { "adt", "1" }, { "lowShape", "0.7" } }, "adt=1 lowShape=0.7" },
    };

    for (const auto& c : cases)
    {
        auto element = stateElement ("1", children (c.before));
        DruskStripAudioProcessor::migrateSettings (*element, c.fromVersion);

        EXPECT_EQ (describe (*element), c.after) << "from version " << c.fromVersion;
    }
}

// One old state, loaded as written by every earlier version: each version runs exactly the steps
// from its own on.
TEST (Migration, OlderStatesUpgradeStepByStep)
{
    // Holds something for each step that edits or removes a parameter and lacks transientPosition,
    // which step 5 adds. Loaded as version 4, the threshold of -20 goes to -12 in step 4 and to
    // -36 in step 7; as version 5 it is tripled to -60 and stops at -40.
    const auto oldState = children ({ { "lowShape", "0.7" }, { "lowDynamicThreshold", "-20" }, { "highShelfFreq", "2" }, { "compressorRatio", "1" }, { "adt", "1" }, { "adtWidth", "0.5" } });

    struct Case
    {
        const char* version; // empty: no attribute
        // Versions below 0 start at 0. Step 0 changes nothing but is still counted, so "-5"
        // records 0 to 7.
        int firstStep;       // the current version 8: no step at all
        float lowShape, lowDynamicThreshold, highShelfFreq, compressorRatio, transientPosition;
        bool adtKept;
    };

    const Case cases[] {
        { "", 1, 0.0f, -36.0f, 3.0f, 4.0f, 0.0f, false },
        { "0", 0, 0.0f, -36.0f, 3.0f, 4.0f, 0.0f, false },
        { "none", 0, 0.0f, -36.0f, 3.0f, 4.0f, 0.0f, false },
        { "-5", 0, 0.0f, -36.0f, 3.0f, 4.0f, 0.0f, false },
        { "-2000000000", 0, 0.0f, -36.0f, 3.0f, 4.0f, 0.0f, false },
        { "-99999999999999999999", 0, 0.0f, -36.0f, 3.0f, 4.0f, 0.0f, false },
        { "1", 1, 0.0f, -36.0f, 3.0f, 4.0f, 0.0f, false },
        { " +1x", 1, 0.0f, -36.0f, 3.0f, 4.0f, 0.0f, false },
        { "2", 2, 0.0f, -36.0f, 3.0f, 4.0f, 0.0f, true },
        { "3", 3, 0.0f, -36.0f, 3.0f, 4.0f, 0.0f, true },
        { "4", 4, 0.7f, -36.0f, 3.0f, 4.0f, 0.0f, true },
        { "5", 5, 0.7f, -40.0f, 3.0f, 4.0f, 0.0f, true },
        { "6", 6, 0.7f, -40.0f, 3.0f, 4.0f, 1.0f, true },
        { "7", 7, 0.7f, -40.0f, 2.0f, 1.5f, 1.0f, true },
        { "8", 8, 0.7f, -20.0f, 2.0f, 1.5f, 1.0f, true },
        { "9", 8, 0.7f, -20.0f, 2.0f, 1.5f, 1.0f, true },
        { "99999999999999999999", 8, 0.7f, -20.0f, 2.0f, 1.5f, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        const auto element = stateElement (c.version, oldState);

        std::vector<int> steps;
        // Notes the step number and passes the same element on, so the parameters are still
        // converted for real. The longest run expected is eight calls, 0 to 7, so the ninth
        // throws.
        const auto countingSteps = [&steps] (juce::XmlElement& migrated, int fromVersion)
        {
            steps.push_back (fromVersion);

            // More steps than there are versions: end the loop here instead of running it to the end.
            if (steps.size() > 8)
                throw std::length_error ("a step from version " + std::to_string (fromVersion));

            DruskStripAudioProcessor::migrateSettings (migrated, fromVersion);
        };

        const auto context = juce::String ("stateVersion \"") + c.version + "\"";
        EXPECT_NO_THROW (state::loadXml (processor->apvts, 8, countingSteps, *element)) << context;
        // A first step of 5 expects 5, 6, 7; a first step of 8 gives an empty list.
        std::vector<int> expectedSteps (static_cast<size_t> (8 - c.firstStep));
        std::iota (expectedSteps.begin(), expectedSteps.end(), c.firstStep);
        EXPECT_EQ (steps, expectedSteps) << context;
        EXPECT_NEAR (valueOf (*processor, "lowShape"), c.lowShape, 1.0e-6f) << context;
        EXPECT_NEAR (valueOf (*processor, "lowDynamicThreshold"), c.lowDynamicThreshold, 1.0e-6f) << context;
        EXPECT_NEAR (valueOf (*processor, "highShelfFreq"), c.highShelfFreq, 1.0e-6f) << context;
        EXPECT_NEAR (valueOf (*processor, "compressorRatio"), c.compressorRatio, 1.0e-6f) << context;
        EXPECT_EQ (valueOf (*processor, "transientPosition"), c.transientPosition) << context;
        EXPECT_EQ (processor->apvts.state.getChildWithProperty ("id", "adt").isValid(), c.adtKept) << context;
        EXPECT_EQ (processor->apvts.state.getProperty ("stateVersion").toString(), "8") << context;
    }
}

TEST (Migration, StoredVersionReading)
{
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit. Text without a number gives 0, and a number too large for int ends at the nearest
    // limit.
    const std::pair<const char*, int> cases[] {
        { "8", 8 },
        { "  7", 7 },
        { "+3", 3 },
        { "-4", -4 },
        { "6abc", 6 },
        { "abc", 0 },
        { " ", 0 },
        { "99999999999", std::numeric_limits<int>::max() },
        { "-99999999999", std::numeric_limits<int>::min() },
    };

    for (const auto& [text, version] : cases)
        EXPECT_EQ (state::storedVersion (*stateElement (text, {})), version) << "\"" << text << "\"";

    // No attribute means version 1, unlike an unreadable one, which gives 0.
    EXPECT_EQ (state::storedVersion (*stateElement ({}, {})), 1);
}

// Step 6 leaves nan and inf as they are, so the load that follows it has to replace them.
TEST (Migration, NonFiniteRatioFallsBackToTheDefault)
{
    for (const auto* text : { "nan", "inf", "-inf" })
    {
        auto processor = makeProcessor();
        restoreXml (*processor, "<Parameters stateVersion=\"6\"><PARAM id=\"compressorRatio\" value=\"" + juce::String (text) + "\"/></Parameters>");

        EXPECT_EQ (valueOf (*processor, "compressorRatio"), 4.0f) << text;
    }
}

} // namespace brannoval::test
