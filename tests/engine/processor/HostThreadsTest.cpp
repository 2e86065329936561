/*
 * Runs one processor under four threads at once and checks that it neither emits a non-finite
 * sample nor loses its ability to restore a state. A saved state and a user preset are made first,
 * while a single thread is running. Then one thread processes sine blocks until told to stop,
 * while two others and the test's own thread each change settings for a fixed number of rounds.
 * The changing threads are joined before the audio thread, so audio overlaps all of their work.
 * Only then is the state restored once more and its values compared, since nothing else writes
 * parameters by that point.
 */
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace brannoval::test
{
namespace
{
    constexpr int blockSize = 256;
    // 60 is a multiple of the five automation values, so each parameter is sent each value 12
    // times.
    constexpr int rounds = 60;

    /** The values the restored state holds, in each parameter's own units; no program has them. */
    const std::pair<const char*, float> restoredValues[] {
        { "inputGain", 4.5f },
        { "lowGain", -7.0f },
        { "compressorThreshold", -31.0f },
        { "tapeSaturation", 63.0f },
        { "width", 140.0f },
    };

    juce::MemoryBlock savedState()
    {
        // A separate instance is changed, so the processor under test gets these values only
        // through a restore.
        DruskStripAudioProcessor source;

        for (const auto& [id, value] : restoredValues)
        {
            // The setter takes a normalised 0 to 1 value, hence the conversion from the
            // parameter's own units.
            auto* parameter = source.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        juce::MemoryBlock state;
        source.getStateInformation (state);
        return state;
    }

    // The phase follows the absolute sample position: with 256-sample blocks the second call
    // starts at 256, so the tone runs on without a jump at the block edge.
    void fillWithSine (juce::AudioBuffer<float>& buffer, juce::int64 start)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (0.03f * static_cast<float> (start + i)));
    }

    bool isFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;

        return true;
    }

    // A host goes on playing while it restores a saved state and picks programs on a thread of its
    // own and automates every parameter on another, and the faceplate loads a user preset on the
    // message thread: the audio thread runs beside all of it, and afterwards the instance is whole.
    TEST (HostThreads, ProcessingRunsBesideRestoresProgramsPresetsAndAutomation)
    {
        ProcessorHarness harness (48000.0, blockSize);
        auto& processor = harness.processor();
        const auto state = savedState();

        // The fatal checks stand before any thread starts: an ASSERT returns from the test, and
        // destroying a std::thread that is still joinable ends the whole program.
        ASSERT_TRUE (processor.presetManager.save ("Beside the audio").wasOk());
        const auto preset = processor.presetManager.currentUserFile();
        ASSERT_TRUE (preset.existsAsFile());

        std::atomic<bool> stop { false };
        std::atomic<int> blocksProcessed { 0 }, nonFiniteBlocks { 0 };

        std::thread audio ([&]
                           {
                               juce::AudioBuffer<float> buffer (2, blockSize);
                               juce::MidiBuffer midi;

                               for (juce::int64 position = 0; ! stop.load(); position += blockSize)
                               {
                                   // Processing overwrites the buffer in place, so the input has
                                   // to be written anew for each block.
                                   fillWithSine (buffer, position);
                                   processor.processBlock (buffer, midi);

                                   if (! isFinite (buffer))
                                       ++nonFiniteBlocks;

                                   ++blocksProcessed;
                               } });

        std::thread host ([&]
                          {
                              for (int round = 0; round < rounds; ++round)
                              {
                                  // Program 0 is skipped: with 5 programs the rounds pick 1, 2, 3,
                                  // 4, 1 and so on. At least two programs are needed, or the
                                  // modulo divides by zero.
                                  processor.setCurrentProgram (1 + round % (processor.getNumPrograms() - 1));
                                  processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                              } });

        std::thread automation ([&]
                                {
                                    for (int round = 0; round < rounds; ++round)
                                    {
                                        for (auto* parameter : processor.getParameters())
                                        {
                                            parameter->beginChangeGesture();
                                            // Steps through 0, 0.25, 0.5, 0.75 and 1, so both ends
                                            // of the range are reached.
                                            parameter->setValueNotifyingHost (static_cast<float> (round % 5) / 4.0f);
                                            parameter->endChangeGesture();
                                        }
                                    } });

        // EXPECT rather than ASSERT, so a failed load still lets the test reach the joins below.
        for (int round = 0; round < rounds; ++round)
            EXPECT_TRUE (processor.presetManager.loadFile (preset));

        host.join();
        automation.join();

        // The audio thread goes on for a few more blocks, then stops.
        for (const auto until = blocksProcessed.load() + 4; blocksProcessed.load() < until;)
            std::this_thread::yield();

        stop = true;
        audio.join();
        EXPECT_EQ (nonFiniteBlocks.load(), 0);

        // Which writer came last above depends on timing, so this restore, with the other threads
        // gone, makes the expected values definite.
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        for (const auto& [id, value] : restoredValues)
            EXPECT_NEAR (harness.get (id), value, 1.0e-4f) << id;
    }
} // namespace
} // namespace brannoval::test
