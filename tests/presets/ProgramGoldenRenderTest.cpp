#include "tests/engine/support/GoldenRenders.h"
#include "tests/presets/PresetSignals.h"

#include <gtest/gtest.h>

// A short stored render of the whole chain per factory program, so that speed work on any stage can
// be shown to keep the output. Set BRANNOVAL_REGENERATE_GOLDEN=1 to write them anew (only on purpose:
// after a change that is meant to change the sound). Each stored part holds a kick of the drum loop.
// No program drives the tape hard enough to need the comparison by levels: GCC and clang builds
// agree to within -95 dB.

namespace brannoval::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int preRollBlocks = 20;
    constexpr int storedBlocks = 8;

    Channels render (int program)
    {
        ProcessorHarness harness (rate, blockSize);
        harness.processor().setCurrentProgram (program);
        harness.prepare();

        const auto numSamples = (preRollBlocks + storedBlocks) * blockSize;
        const auto output = harness.process (drumLoop (numSamples, rate));
        Channels stored;

        for (const auto& channel : output)
            stored.emplace_back (channel.begin() + preRollBlocks * blockSize, channel.end());

        return stored;
    }

    TEST (FactoryProgramGolden, WholeChainRendersMatchTheStoredOnes)
    {
        DruskStripAudioProcessor processor;

        for (int program = 0; program < processor.getNumPrograms(); ++program)
        {
            SCOPED_TRACE (processor.getProgramName (program));
            checkAgainstGolden (juce::File (BRANNOVAL_PROGRAM_GOLDEN_DIR), "program" + juce::String (program).paddedLeft ('0', 2),
                                render (program), GoldenComparison::samples);
        }
    }

} // namespace
} // namespace brannoval::test
