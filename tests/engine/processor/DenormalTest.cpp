#include "tests/engine/support/BaseRateSupport.h"
#include "tests/support/SubnormalCheck.h"

#include <gtest/gtest.h>

namespace
{
using namespace brannoval::test;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Every base-rate stage working, with the slowest-decaying memories it has: 20 Hz high-pass,
// 60 Hz bell, dynamic detectors, the shaper's 400 ms envelope, the width filters.
const Settings everyBaseRateStage {
    { "filtersOn", 1.0f },
    { "lowCut", 1.0f },
    { "highCut", 2.0f },
    { "eqOn", 1.0f },
    { "lowGain", 9.0f },
    { "lowFreq", 2.0f },
    { "lowMidGain", -6.0f },
    { "highMidGain", 6.0f },
    { "highShelfGain", -4.0f },
    { "highShape", 0.07f },
    { "lowDynamic", 1.0f },
    { "lowDynamicThreshold", -30.0f },
    { "highMidDynamic", 1.0f },
    { "highMidDynamicThreshold", -30.0f },
    { "transientOn", 1.0f },
    { "punch", 60.0f },
    { "sustain", 60.0f },
    { "width", 150.0f },
    { "limit", -3.0f },
};

TEST (BaseRateStages, SilenceAfterLoudMaterialLeavesNoSubnormalInAnyMemory)
{
    auto fedSilence = baseRateHarness (everyBaseRateStage, rate, blockSize);
    auto fedSubnormals = baseRateHarness (everyBaseRateStage, rate, blockSize);
    expectSubnormalsFlushedAfterLoudMaterial (fedSilence, fedSubnormals);
}

} // namespace
