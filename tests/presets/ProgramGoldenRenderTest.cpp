#include "tests/engine/support/GoldenRenders.h"
#include "tests/presets/PresetSignals.h"

#include <gtest/gtest.h>

#include <iterator>

// A short stored render of the whole chain per factory program, so that speed work on any stage can
// be shown to keep the output. Set BRANNOVAL_REGENERATE_GOLDEN=1 to write them anew (only on purpose:
// after a change that is meant to change the sound). Each stored part holds a kick of the drum loop.
// No program drives the tape hard enough to need the comparison by levels: the builds agree to
// within 6.2e-6 (-104 dB).

namespace brannoval::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int preRollBlocks = 20;
    constexpr int storedBlocks = 8;

    // Offset of the stored render and spread of the builds, each as { largest, RMS } sample difference,
    // measured with GCC and clang Release builds, the sanitized build and the engine's FMA and baseline
    // builds: clang, the sanitized and the baseline build agree bit for bit, GCC's FMA build moves the
    // last bits. A stored render whose offset from an earlier state of the code outweighed ten times the
    // spread was written anew by GCC's FMA build of this state (offset 0); the others keep theirs.
    const GoldenRender programRenders[] {
        { "program00", { 0.0, 0.0 }, { 6.0e-8, 1.2e-9 } },          // Default
        { "program01", { 9.54e-7, 2.32e-7 }, { 6.0e-7, 1.3e-7 } },  // Kick
        { "program02", { 4.42e-6, 9.83e-7 }, { 3.7e-6, 8.9e-7 } },  // Snare
        { "program03", { 0.0, 0.0 }, { 6.0e-8, 2.3e-9 } },          // Toms
        { "program04", { 1.20e-7, 7.34e-9 }, { 6.0e-8, 2.6e-9 } },  // Overheads
        { "program05", { 0.0, 0.0 }, { 3.0e-8, 1.1e-9 } },          // Room
        { "program06", { 0.0, 0.0 }, { 6.0e-8, 1.0e-9 } },          // Drum Bus
        { "program07", { 4.00e-6, 6.11e-7 }, { 7.8e-7, 1.4e-7 } },  // Drum Smash
        { "program08", { 0.0, 0.0 }, { 6.0e-8, 2.0e-9 } },          // Clean DI
        { "program09", { 2.69e-6, 3.62e-7 }, { 1.1e-6, 1.9e-7 } },  // Crunch Rhythm
        { "program10", { 0.0, 0.0 }, { 1.2e-7, 1.7e-9 } },          // Lead
        { "program11", { 0.0, 0.0 }, { 6.0e-8, 3.1e-9 } },          // Acoustic
        { "program12", { 0.0, 0.0 }, { 9.0e-8, 3.1e-9 } },          // Wide Doubles
        { "program13", { 4.59e-6, 1.40e-6 }, { 4.6e-6, 1.4e-6 } },  // Lead Vocal
        { "program14", { 0.0, 0.0 }, { 3.0e-8, 7.1e-10 } },         // Warm Tape Vocal
        { "program15", { 0.0, 0.0 }, { 1.2e-7, 5.3e-9 } },          // Backing Vocals
        { "program16", { 2.90e-6, 8.59e-7 }, { 2.9e-6, 8.6e-7 } },  // Spoken / Podcast
        { "program17", { 6.49e-6, 1.90e-6 }, { 6.2e-6, 1.9e-6 } },  // DI Bass
        { "program18", { 0.0, 0.0 }, { 6.0e-8, 1.5e-9 } },          // Bass Amp
        { "program19", { 0.0, 0.0 }, { 3.0e-8, 6.5e-10 } },         // Tape Fat Bass
        { "program20", { 8.09e-7, 5.58e-8 }, { 1.2e-7, 2.8e-9 } },  // Mix Bus Glue
        { "program21", { 5.97e-7, 1.25e-7 }, { 3.8e-9, 9.2e-11 } }, // Cassette Lo-Fi
        { "program22", { 1.20e-7, 1.39e-8 }, { 6.0e-8, 4.3e-9 } },  // Gentle Master Warmth
    };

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
        ASSERT_EQ (static_cast<int> (std::size (programRenders)), processor.getNumPrograms());

        for (int program = 0; program < processor.getNumPrograms(); ++program)
        {
            SCOPED_TRACE (processor.getProgramName (program));
            checkAgainstGolden (juce::File (BRANNOVAL_PROGRAM_GOLDEN_DIR), programRenders[static_cast<size_t> (program)], render (program),
                                GoldenComparison::samples);
        }
    }

} // namespace
} // namespace brannoval::test
