#include "tests/engine/support/SineSteps.h"
#include "tests/presets/PresetSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace brannoval::test
{
namespace
{
    constexpr double rate = 48000.0;

    bool allFinite (const Channels& channels)
    {
        for (const auto& channel : channels)
            for (auto sample : channel)
                if (! std::isfinite (sample))
                    return false;

        return true;
    }

    // ---------------------------------------------------------------------------------------------------
    // Level of every program. The figures were measured on this chain and are written down so that a
    // change in any stage's gain shows; each must also lie in a window no mixing engineer would call
    // broken. The compressors' automatic makeup follows their average reduction over a second, so the
    // level is taken after a second of signal, over one turn of the drum loop.

    struct ProgramLevels
    {
        const char* name;
        double pinkNoiseDb; // output over input, for pink noise at -18 dBFS RMS
        double drumsDb;     // the same for the drum loop
    };

    const ProgramLevels programLevels[] {
        { "Default", 1.0, 0.7 },
        { "Kick", 0.2, -1.3 },
        { "Snare", 0.2, -1.0 },
        { "Toms", -1.7, -2.9 },
        { "Overheads", 2.0, -2.3 },
        { "Room", 2.0, 1.5 },
        { "Drum Bus", -3.3, -2.2 },
        { "Drum Smash", 0.2, -0.3 },
        { "Clean DI", 0.6, -2.9 },
        { "Crunch Rhythm", 0.1, -4.2 },
        { "Lead", -0.2, -3.5 },
        { "Acoustic", 2.9, 1.5 },
        { "Wide Doubles", 2.5, -1.9 },
        { "Lead Vocal", 3.0, -0.4 },
        { "Warm Tape Vocal", 1.2, -1.3 },
        { "Backing Vocals", 5.0, -1.0 },
        { "Spoken / Podcast", 1.9, -1.2 },
        { "DI Bass", 0.7, -0.8 },
        { "Bass Amp", -0.7, -1.7 },
        { "Tape Fat Bass", -0.7, -1.2 },
        { "Mix Bus Glue", 0.1, 0.9 },
        { "Cassette Lo-Fi", -4.5, -4.4 },
        { "Gentle Master Warmth", 0.1, 1.1 },
    };

    constexpr int numPrograms = static_cast<int> (std::size (programLevels));
    constexpr double levelToleranceDb = 1.5;
    constexpr double quietestChangeDb = -24.0;
    constexpr double loudestChangeDb = 12.0;
    constexpr double settleSeconds = 1.0;
    constexpr double measuredSeconds = 0.25; // one turn of the drum loop

    // Output level over input level, the output taken a latency later than the input it answers.
    double levelChangeDb (ProcessorHarness& harness, const Channels& input)
    {
        harness.prepare();
        const auto output = harness.process (input);
        EXPECT_TRUE (allFinite (output));

        const auto latency = static_cast<size_t> (harness.processor().getLatencySamples());
        const auto start = static_cast<size_t> (settleSeconds * rate);
        const auto count = static_cast<size_t> (measuredSeconds * rate);
        return rmsDb (output, start + latency, count) - rmsDb (input, start, count);
    }

    TEST (FactoryProgramLevelTable, CoversEveryProgramWithinTheSensibleWindow)
    {
        DruskStripAudioProcessor processor;
        ASSERT_EQ (processor.getNumPrograms(), numPrograms);

        for (int program = 0; program < numPrograms; ++program)
        {
            const auto& row = programLevels[program];
            EXPECT_EQ (processor.getProgramName (program), row.name);

            for (auto figure : { row.pinkNoiseDb, row.drumsDb })
            {
                EXPECT_GE (figure, quietestChangeDb) << row.name;
                EXPECT_LE (figure, loudestChangeDb) << row.name;
            }
        }
    }

    class FactoryProgramLevel : public testing::TestWithParam<int>
    {
    };

    TEST_P (FactoryProgramLevel, OutputIsFiniteAndAtTheMeasuredLevel)
    {
        const auto& expected = programLevels[GetParam()];
        ProcessorHarness harness (rate, 512);
        harness.processor().setCurrentProgram (GetParam());

        const auto numSamples = static_cast<int> ((settleSeconds + measuredSeconds) * rate) + harness.processor().getLatencySamples();
        const auto pinkNoiseDb = levelChangeDb (harness, pinkNoise (numSamples, -18.0));
        const auto drumsDb = levelChangeDb (harness, drumLoop (numSamples, rate));

        EXPECT_NEAR (pinkNoiseDb, expected.pinkNoiseDb, levelToleranceDb) << "pink noise";
        EXPECT_NEAR (drumsDb, expected.drumsDb, levelToleranceDb) << "drums";
    }

    std::string programTestName (const testing::TestParamInfo<int>& info)
    {
        return juce::String (programLevels[info.param].name).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").toStdString();
    }

    INSTANTIATE_TEST_SUITE_P (EveryProgram, FactoryProgramLevel, testing::Range (0, numPrograms), programTestName);

    // ---------------------------------------------------------------------------------------------------
    // Stepping through every program while a sine plays, up from "Default" to the last and back down:
    // every block (faster than any glide), at about a switch's fade, and with every glide landed in
    // between; at -18 dBFS RMS and near full scale, where the compressors and the tape work hard. A click is a step larger than the sine's own at its local amplitude, as for a single
    // control moved on its own.

    struct Stepping
    {
        int blocksPerProgram;
        float sineAmplitude;
    };

    const Stepping steppings[] { { 1, 0.18f }, { 4, 0.18f }, { 12, 0.18f }, { 1, 0.9f }, { 4, 0.9f } };

    constexpr int steppingBlockSize = 256;
    constexpr double sineHz = 220.0;
    constexpr int blocksBeforeStepping = 40;
    constexpr int blocksAfterStepping = 40;

    std::vector<int> programOrder()
    {
        std::vector<int> order;

        for (int program = 1; program < numPrograms; ++program)
            order.push_back (program);

        for (int program = numPrograms - 2; program >= 0; --program)
            order.push_back (program);

        return order;
    }

    Channels renderWhileStepping (const Stepping& stepping, const std::vector<int>& order)
    {
        ProcessorHarness harness (rate, steppingBlockSize);
        const auto numBlocks = blocksBeforeStepping + static_cast<int> (order.size()) * stepping.blocksPerProgram + blocksAfterStepping;
        const auto input = stereoSine (sineHz, rate, numBlocks * steppingBlockSize, stepping.sineAmplitude);
        Channels output (2);

        for (int block = 0; block < numBlocks; ++block)
        {
            const auto sinceStart = block - blocksBeforeStepping;
            const auto step = static_cast<size_t> (sinceStart / stepping.blocksPerProgram);

            if (sinceStart >= 0 && sinceStart % stepping.blocksPerProgram == 0 && step < order.size())
                harness.processor().setCurrentProgram (order[step]);

            const auto begin = static_cast<long> (block * steppingBlockSize);
            const auto processed = harness.process (Channels { { input[0].begin() + begin, input[0].begin() + begin + steppingBlockSize },
                                                               { input[1].begin() + begin, input[1].begin() + begin + steppingBlockSize } });

            for (size_t c = 0; c < 2; ++c)
                output[c].insert (output[c].end(), processed[c].begin(), processed[c].end());
        }

        return output;
    }

    TEST (FactoryProgramStepping, ChangingProgramsWhileASinePlaysNeverClicks)
    {
        const auto order = programOrder();

        for (const auto& stepping : steppings)
        {
            const auto output = renderWhileStepping (stepping, order);
            EXPECT_TRUE (allFinite (output));

            // From a little before the first change reaches the output.
            const auto from = static_cast<size_t> ((blocksBeforeStepping - 4) * steppingBlockSize);

            for (size_t c = 0; c < 2; ++c)
                EXPECT_LT (worstStepRatio (output[c], from, sineHz, rate), 1.02f)
                    << stepping.blocksPerProgram << " blocks per program, amplitude " << stepping.sineAmplitude << ", channel " << c;
        }
    }

} // namespace
} // namespace brannoval::test
