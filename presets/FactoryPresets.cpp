/*
 * Holds the channel strip's presets as one literal table, together with the list of categories
 * they are grouped under. Each row but the first writes its settings with Param enumerators, and
 * valuesOf turns them into the string ids that FactoryPreset stores. A row names just the
 * parameters it sets, so whatever it leaves out stays at that parameter's default. The category
 * texts in the rows and those in presetCategories are tied by spelling alone. The table is built
 * afresh for each caller, while the category list is built once and shared.
 */
#include "presets/FactoryPresets.h"

#include "engine/processor/ParameterIds.h"

namespace brannoval::channelstrip
{
namespace
{
    // Addressed by the engine's parameters, so a preset cannot name one that does not exist.
    std::vector<std::pair<juce::String, float>> valuesOf (std::initializer_list<std::pair<Param, float>> settings)
    {
        // Takes one entry per setting in the order written, with nothing sorted, merged or
        // checked. If a row named a parameter twice, both entries would be kept and, as the values
        // are applied in order, the later would win: lowGain at 3 and then lowGain at 1 would end
        // at 1. Ranges are not tested here either, so a number outside its parameter's range would
        // be stored as it is.
        std::vector<std::pair<juce::String, float>> values;

        // The number is stored unscaled, next to the id text that idOf supplies:
        // compressorThreshold with -14 becomes that parameter's id paired with -14, not a position
        // in 0..1. Whoever applies the preset has to do any conversion to a normalised value. An
        // id is never spelled out in the table, so changing its text in idOf carries through to
        // every row.
        for (const auto& [parameter, value] : settings)
            values.emplace_back (idOf (parameter), value);

        return values;
    }
} // namespace

// Position matters. Counting from 0, Default is 0, the Drums rows take 1 to 7, Guitar 8 to 12,
// Vocals 13 to 16, Bass 17 to 19 and Mix 20 to 22. A row put in after Drum Smash would move Clean
// DI from 8 to 9 and push on all that follow, so a program remembered by number would then mean
// another preset. Each call allocates the vector and its strings again; a caller that needs the
// table often does better to keep the result.
std::vector<presets::FactoryPreset> factoryPresets()
{
    // Rows are brace-initialised in member order: name, values, category, former name. The last
    // two are both strings, so swapping them still compiles and files the preset under its old
    // name. A renamed row keeps its old name in last place, as Snare does with Punchy Snare; there
    // is room for one, so a second rename drops the first. Default has no values, which leaves the
    // parameters' defaults alone. A 0 written out, such as wowFlutter in Overheads, is applied
    // like any other number and holds even if that default changes.
    return {
        { "Default", {}, {}, {} },
        { "Kick",
          valuesOf ({ { Param::lowCut, 1.0f }, { Param::lowFreq, 1.0f }, { Param::lowGain, 3.0f }, { Param::lowMidFreq, 2.0f }, { Param::lowMidGain, -3.0f }, { Param::lowMidQ, 1.6f }, { Param::highMidFreq, 3.5f }, { Param::highMidGain, 2.0f }, { Param::punch, 20.0f }, { Param::compressorMode, 1.0f }, { Param::compressorThreshold, -14.0f }, { Param::compressorAttack, 5.0f }, { Param::compressorRelease, 1.0f }, { Param::tapeSaturation, 30.0f }, { Param::outputGain, -1.0f } }),
          "Drums",
          {} },
        { "Snare",
          valuesOf ({ { Param::lowCut, 3.0f }, { Param::lowFreq, 4.0f }, { Param::lowGain, 3.0f }, { Param::lowMidFreq, 2.0f }, { Param::lowMidGain, -3.0f }, { Param::lowMidQ, 1.4f }, { Param::highShelfFreq, 1.0f }, { Param::highShelfGain, 4.5f }, { Param::punch, 40.0f }, { Param::sustain, -20.0f }, { Param::compressorMode, 1.0f }, { Param::compressorThreshold, -14.0f }, { Param::compressorAttack, 3.0f }, { Param::compressorRelease, 1.0f }, { Param::tapeSaturation, 30.0f }, { Param::outputGain, -1.0f } }),
          "Drums",
          "Punchy Snare" },
        { "Toms",
          valuesOf ({ { Param::lowCut, 3.0f }, { Param::lowFreq, 4.0f }, { Param::lowGain, 2.0f }, { Param::lowMidFreq, 2.0f }, { Param::lowMidGain, -4.0f }, { Param::highMidFreq, 3.0f }, { Param::highMidGain, 2.0f }, { Param::punch, 20.0f }, { Param::sustain, -15.0f }, { Param::compressorThreshold, -12.0f }, { Param::compressorAttack, 5.0f }, { Param::compressorRelease, 2.0f }, { Param::tapeSaturation, 25.0f }, { Param::outputGain, -1.5f } }),
          "Drums",
          {} },
        { "Overheads",
          valuesOf ({ { Param::lowCut, 6.0f }, { Param::lowMidFreq, 1.0f }, { Param::lowMidGain, -2.0f }, { Param::highShelfFreq, 3.0f }, { Param::highShelfGain, 2.5f }, { Param::compressorThreshold, -10.0f }, { Param::compressorAttack, 6.0f }, { Param::compressorRelease, 3.0f }, { Param::tapeType, 3.0f }, { Param::tapeSaturation, 15.0f }, { Param::wowFlutter, 0.0f }, { Param::outputGain, 3.0f } }),
          "Drums",
          {} },
        { "Room",
          valuesOf ({ { Param::transientPosition, 0.0f }, { Param::compressorMode, 0.0f }, { Param::compressorThreshold, -32.0f }, { Param::compressorAttack, 2.0f }, { Param::compressorRelease, 1.0f }, { Param::sustain, 40.0f }, { Param::tapeSaturation, 50.0f }, { Param::highCut, 4.0f }, { Param::compressorMakeup, 9.0f }, { Param::outputGain, 4.5f } }),
          "Drums",
          "Room Crush" },
        { "Drum Bus",
          valuesOf ({ { Param::lowMidFreq, 2.0f }, { Param::lowMidQ, 1.0f }, { Param::lowMidDynamic, 1.0f }, { Param::lowMidDynamicThreshold, -12.0f }, { Param::compressorThreshold, -18.0f }, { Param::compressorAttack, 7.0f }, { Param::compressorRelease, 2.0f }, { Param::punch, 15.0f }, { Param::lowCut, 1.0f }, { Param::tapeType, 2.0f }, { Param::tapeSaturation, 35.0f }, { Param::wowFlutter, 10.0f }, { Param::outputGain, -0.5f } }),
          "Drums",
          "Drum Bus Glue" },
        { "Drum Smash",
          valuesOf ({ { Param::compressorMode, 1.0f }, { Param::compressorThreshold, -30.0f }, { Param::compressorAttack, 4.0f }, { Param::compressorRelease, 1.0f }, { Param::compressorMakeup, 8.0f }, { Param::punch, 20.0f }, { Param::tapeSaturation, 45.0f }, { Param::highCut, 3.0f }, { Param::compressorRatio, 20.0f }, { Param::compressorMix, 50.0f }, { Param::outputGain, 0.5f } }),
          "Drums",
          {} },
        { "Clean DI",
          valuesOf ({ { Param::lowCut, 5.0f }, { Param::lowMidFreq, 2.0f }, { Param::lowMidGain, -2.0f }, { Param::highMidFreq, 2.0f }, { Param::highMidGain, 1.5f }, { Param::highShelfFreq, 2.0f }, { Param::highShelfGain, 2.0f }, { Param::compressorThreshold, -14.0f }, { Param::compressorAttack, 5.0f }, { Param::compressorRelease, 3.0f }, { Param::tapeSaturation, 20.0f }, { Param::outputGain, 3.0f } }),
          "Guitar",
          {} },
        { "Crunch Rhythm",
          valuesOf ({ { Param::lowCut, 5.0f }, { Param::lowMidFreq, 1.0f }, { Param::lowMidGain, -2.0f }, { Param::highMidFreq, 3.0f }, { Param::highMidGain, 2.0f }, { Param::highCut, 3.0f }, { Param::compressorMode, 1.0f }, { Param::compressorThreshold, -12.0f }, { Param::compressorAttack, 6.0f }, { Param::compressorRelease, 3.0f }, { Param::tapeType, 1.0f }, { Param::tapeSaturation, 45.0f }, { Param::outputGain, 1.0f } }),
          "Guitar",
          {} },
        { "Lead",
          valuesOf ({ { Param::lowCut, 4.0f }, { Param::highMidFreq, 2.0f }, { Param::highMidGain, 3.0f }, { Param::compressorThreshold, -16.0f }, { Param::compressorAttack, 5.0f }, { Param::compressorRelease, 4.0f }, { Param::compressorMakeup, 2.0f }, { Param::tapeSaturation, 35.0f }, { Param::wowFlutter, 20.0f }, { Param::outputGain, 0.5f } }),
          "Guitar",
          {} },
        { "Acoustic",
          valuesOf ({ { Param::lowCut, 4.0f }, { Param::lowMidFreq, 0.5f }, { Param::lowMidGain, -1.5f }, { Param::lowMidQ, 1.2f }, { Param::lowMidDynamic, 1.0f }, { Param::lowMidDynamicThreshold, -15.0f }, { Param::highShelfFreq, 3.0f }, { Param::highShelfGain, 4.0f }, { Param::compressorThreshold, -12.0f }, { Param::compressorAttack, 6.0f }, { Param::compressorRelease, 3.0f }, { Param::compressorMakeup, 2.5f }, { Param::tapeType, 3.0f }, { Param::tapeSaturation, 10.0f }, { Param::outputGain, 1.5f } }),
          "Guitar",
          "Acoustic Sparkle" },
        { "Wide Doubles",
          valuesOf ({ { Param::lowCut, 5.0f }, { Param::highMidFreq, 2.0f }, { Param::highMidGain, 2.0f }, { Param::compressorThreshold, -12.0f }, { Param::compressorAttack, 6.0f }, { Param::compressorRelease, 3.0f }, { Param::tapeSaturation, 25.0f }, { Param::width, 130.0f }, { Param::outputGain, 1.0f } }),
          "Guitar",
          "Wide Guitars" },
        { "Lead Vocal",
          valuesOf ({ { Param::lowCut, 5.0f }, { Param::lowMidFreq, 0.5f }, { Param::lowMidGain, 0.0f }, { Param::lowMidQ, 1.2f }, { Param::lowMidDynamic, 1.0f }, { Param::lowMidDynamicThreshold, -15.0f }, { Param::highMidFreq, 4.0f }, { Param::highMidGain, 1.5f }, { Param::highMidQ, 2.0f }, { Param::highMidDynamic, 1.0f }, { Param::highMidDynamicThreshold, -18.0f }, { Param::highShelfFreq, 3.0f }, { Param::highShelfGain, 3.0f }, { Param::compressorMode, 1.0f }, { Param::compressorThreshold, -18.0f }, { Param::compressorAttack, 4.0f }, { Param::compressorRelease, 2.0f }, { Param::compressorMakeup, 3.0f }, { Param::tapeType, 3.0f }, { Param::tapeSaturation, 15.0f }, { Param::wowFlutter, 5.0f }, { Param::outputGain, 3.5f } }),
          "Vocals",
          {} },
        { "Warm Tape Vocal",
          valuesOf ({ { Param::lowCut, 4.0f }, { Param::lowMidFreq, 0.5f }, { Param::lowMidGain, 0.0f }, { Param::lowMidQ, 1.2f }, { Param::lowMidDynamic, 1.0f }, { Param::lowMidDynamicThreshold, -15.0f }, { Param::highMidFreq, 4.0f }, { Param::highMidGain, 1.0f }, { Param::highMidQ, 2.0f }, { Param::highMidDynamic, 1.0f }, { Param::highMidDynamicThreshold, -18.0f }, { Param::highShelfFreq, 3.0f }, { Param::highShelfGain, 3.0f }, { Param::compressorThreshold, -20.0f }, { Param::compressorAttack, 5.0f }, { Param::compressorRelease, 1.0f }, { Param::compressorMakeup, 2.5f }, { Param::tapeType, 2.0f }, { Param::tapeSaturation, 35.0f }, { Param::wowFlutter, 15.0f }, { Param::outputGain, 3.5f } }),
          "Vocals",
          "Vocal Tape" },
        { "Backing Vocals",
          valuesOf ({ { Param::lowCut, 6.0f }, { Param::lowMidFreq, 0.5f }, { Param::lowMidGain, -1.0f }, { Param::lowMidQ, 1.2f }, { Param::lowMidDynamic, 1.0f }, { Param::lowMidDynamicThreshold, -15.0f }, { Param::highMidFreq, 4.0f }, { Param::highMidQ, 2.0f }, { Param::highMidDynamic, 1.0f }, { Param::highMidDynamicThreshold, -18.0f }, { Param::highShelfFreq, 3.0f }, { Param::highShelfGain, 2.0f }, { Param::compressorThreshold, -20.0f }, { Param::compressorAttack, 5.0f }, { Param::compressorRelease, 3.0f }, { Param::compressorMakeup, 2.0f }, { Param::tapeSaturation, 25.0f }, { Param::width, 120.0f }, { Param::outputGain, 6.5f } }),
          "Vocals",
          {} },
        { "Spoken / Podcast",
          valuesOf ({ { Param::lowCut, 5.0f }, { Param::lowMidFreq, 0.5f }, { Param::lowMidGain, -1.0f }, { Param::lowMidQ, 1.2f }, { Param::lowMidDynamic, 1.0f }, { Param::lowMidDynamicThreshold, -15.0f }, { Param::highMidFreq, 4.0f }, { Param::highMidGain, 1.5f }, { Param::highMidQ, 2.0f }, { Param::highMidDynamic, 1.0f }, { Param::highMidDynamicThreshold, -18.0f }, { Param::highShelfFreq, 2.0f }, { Param::highShelfGain, 1.5f }, { Param::compressorMode, 1.0f }, { Param::compressorThreshold, -22.0f }, { Param::compressorAttack, 4.0f }, { Param::compressorRelease, 3.0f }, { Param::compressorMakeup, 4.0f }, { Param::tapeType, 3.0f }, { Param::tapeSaturation, 10.0f }, { Param::wowFlutter, 0.0f }, { Param::limit, -1.0f }, { Param::outputGain, 4.0f } }),
          "Vocals",
          {} },
        { "DI Bass",
          valuesOf ({ { Param::lowCut, 2.0f }, { Param::lowFreq, 2.0f }, { Param::lowGain, 3.0f }, { Param::lowMidFreq, 1.0f }, { Param::lowMidGain, -3.0f }, { Param::highMidFreq, 1.0f }, { Param::highMidGain, 2.0f }, { Param::compressorMode, 1.0f }, { Param::compressorThreshold, -18.0f }, { Param::compressorAttack, 5.0f }, { Param::compressorRelease, 2.0f }, { Param::compressorMakeup, 2.0f }, { Param::tapeSaturation, 30.0f }, { Param::outputGain, 1.0f } }),
          "Bass",
          {} },
        { "Bass Amp",
          valuesOf ({ { Param::lowCut, 3.0f }, { Param::lowFreq, 3.0f }, { Param::lowGain, 2.0f }, { Param::lowMidFreq, 3.0f }, { Param::lowMidGain, -2.0f }, { Param::highMidFreq, 0.0f }, { Param::highMidGain, 2.0f }, { Param::highCut, 5.0f }, { Param::compressorThreshold, -14.0f }, { Param::compressorAttack, 6.0f }, { Param::compressorRelease, 4.0f }, { Param::tapeSaturation, 40.0f }, { Param::outputGain, 1.5f } }),
          "Bass",
          {} },
        { "Tape Fat Bass",
          valuesOf ({ { Param::lowCut, 2.0f }, { Param::lowFreq, 2.0f }, { Param::lowGain, 4.0f }, { Param::lowMidFreq, 2.0f }, { Param::lowMidGain, -3.0f }, { Param::compressorThreshold, -16.0f }, { Param::compressorAttack, 6.0f }, { Param::compressorRelease, 4.0f }, { Param::tapeType, 1.0f }, { Param::tapeSaturation, 45.0f }, { Param::wowFlutter, 10.0f }, { Param::outputGain, 1.5f } }),
          "Bass",
          "Bass Weight" },
        { "Mix Bus Glue",
          valuesOf ({ { Param::lowCut, 1.0f }, { Param::compressorThreshold, -10.0f }, { Param::compressorAttack, 6.0f }, { Param::compressorRelease, 2.0f }, { Param::tapeType, 3.0f }, { Param::tapeSaturation, 15.0f }, { Param::wowFlutter, 5.0f }, { Param::compressorRatio, 2.0f }, { Param::outputGain, 0.5f } }),
          "Mix",
          {} },
        { "Cassette Lo-Fi",
          valuesOf ({ { Param::tapeType, 0.0f }, { Param::tapeSaturation, 70.0f }, { Param::wowFlutter, 60.0f }, { Param::highCut, 5.0f }, { Param::lowCut, 5.0f }, { Param::width, 70.0f }, { Param::outputGain, -2.0f } }),
          "Mix",
          "Lo-Fi Cassette" },
        { "Gentle Master Warmth",
          valuesOf ({ { Param::lowCut, 1.0f }, { Param::lowFreq, 0.0f }, { Param::lowGain, 1.0f }, { Param::highShelfFreq, 4.0f }, { Param::highShelfGain, 1.5f }, { Param::compressorThreshold, -8.0f }, { Param::compressorAttack, 7.0f }, { Param::compressorRelease, 4.0f }, { Param::tapeType, 3.0f }, { Param::tapeSaturation, 15.0f }, { Param::wowFlutter, 0.0f }, { Param::outputGain, 0.0f } }),
          "Mix",
          "Gentle Master" },
    };
}

// The order follows the blocks of the table, from Drums to Mix. A new category has to be added
// here as well as in its rows, since nothing compares the two: a row filed under "Drum" instead of
// "Drums" would compile and match no entry of this list. The returned reference stays valid until
// the program shuts down, so callers need no copy of their own.
const juce::StringArray& presetCategories()
{
    // Built on the first call and then kept; the language makes sure that this happens once, even
    // if two threads arrive together. Being const, the list cannot be changed through the returned
    // reference. It has no entry for the empty category of Default, so code that gathers presets
    // by walking this list has to handle that row separately.
    static const juce::StringArray categories { "Drums", "Guitar", "Vocals", "Bass", "Mix" };
    return categories;
}

} // namespace brannoval::channelstrip
