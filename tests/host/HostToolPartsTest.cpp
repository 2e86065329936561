/*
 * Tests the demo signal and the command-line parser by calling them directly, with no plug-in
 * loaded and no tool process started. The signal tests render the demo at fixed rates and check
 * its length, peak, repeatability and spectrum. The parser tests pass in a list of arguments, then
 * look at the returned result and at the HostOptions the parser filled in.
 */
#include "tools/host/CommandLine.h"
#include "tools/host/DemoSignal.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace brannoval::test
{
namespace
{

    TEST (HostDemoSignal, IsTheSameEveryTimeAndPeaksAtMinusSixDb)
    {
        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        {
            // Two separate renders, so a random source that differs from call to call would show
            // in the sample comparison. At 48000 Hz the expected length is 16 beats * 60 / 174 s *
            // 48000 = 264827.6, rounded to 264828 samples.
            const auto first = host::makeDemoSignal (rate);
            const auto second = host::makeDemoSignal (rate);

            // Four bars at 174 BPM.
            EXPECT_EQ (first.getNumSamples(), static_cast<int> (std::lround (16 * 4 * 60.0 / 174.0 / 4.0 * rate)));
            // Fatal, because the loop below reads channels 0 and 1.
            ASSERT_EQ (first.getNumChannels(), 2);
            // The magnitude is linear and covers both channels: 20 * log10 (0.5) = -6.02 dB.
            EXPECT_FLOAT_EQ (first.getMagnitude (0, first.getNumSamples()), 0.5f);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < first.getNumSamples(); ++i)
                    ASSERT_EQ (first.getSample (channel, i), second.getSample (channel, i)) << rate << " Hz, sample " << i;
        }
    }

    // Kick and bass at the bottom, hats at the top: the material exercises the whole strip.
    TEST (HostDemoSignal, CoversLowAndHighFrequencies)
    {
        const auto demo = host::makeDemoSignal (48000.0);
        const auto* left = demo.getReadPointer (0);
        const auto length = demo.getNumSamples();

        // Each filter carries its state from sample to sample, so the signal has to go through in
        // order and each band needs a filter of its own.
        juce::dsp::IIR::Filter<float> lowPass (juce::dsp::IIR::Coefficients<float>::makeLowPass (48000.0, 150.0f));
        juce::dsp::IIR::Filter<float> highPass (juce::dsp::IIR::Coefficients<float>::makeHighPass (48000.0, 6000.0f));
        // Summed in double: a float total over some 265000 squares would lose the small ones.
        double lowEnergy = 0.0, highEnergy = 0.0, totalEnergy = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const auto low = lowPass.processSample (left[i]);
            const auto high = highPass.processSample (left[i]);
            lowEnergy += low * low;
            highEnergy += high * high;
            totalEnergy += left[i] * left[i];
        }

        // Shares of the total, so the limits do not depend on how loud the demo is. A silent demo
        // gives 0 / 0, which is not greater than anything and fails too.
        EXPECT_GT (lowEnergy / totalEnergy, 0.2);
        EXPECT_GT (highEnergy / totalEnergy, 0.002);
    }

    struct ParseCase
    {
        juce::StringArray arguments;
        bool succeeds;
        const char* message;
    };

    TEST (HostCommandLine, ParsesOptionsAndRefusesMalformedOnes)
    {
        // After "--" an argument is taken as a file even though it starts with a dash. The second
        // positional argument is the plug-in and the third the input, so a fourth is refused. "=5"
        // has a value but no ID, and 2.5 is no whole number of samples.
        const ParseCase cases[] {
            { { "render", "p.vst3", "-o", "out.wav", "--", "-in.wav" }, true, "" },
            { { "render", "p.vst3", "-o" }, false, "option -o needs a value" },
            { { "render", "p.vst3", "a.wav", "b.wav", "-o", "out.wav" }, false, "unexpected argument \"b.wav\"" },
            { { "render", "p.vst3", "-o", "out.wav", "--set", "=5" }, false, "--set expects ID=VALUE" },
            { { "render", "p.vst3", "-o", "out.wav", "--rate", "100" }, false, "--rate expects" },
            { { "render", "p.vst3", "-o", "out.wav", "--block-size", "2.5" }, false, "--block-size expects" },
            { { "info" }, false, "no plug-in given" },
        };

        for (const auto& c : cases)
        {
            // Fresh for each case, so that nothing parsed earlier carries over.
            host::HostOptions options;
            const auto result = host::parseCommandLine (c.arguments, options);
            EXPECT_EQ (result.wasOk(), c.succeeds) << c.arguments.joinIntoString (" ");
            EXPECT_TRUE (result.getErrorMessage().contains (c.message)) << result.getErrorMessage();
        }
    }

    TEST (HostCommandLine, KeepsEverySettingInOrder)
    {
        host::HostOptions options;
        const auto result = host::parseCommandLine ({ "render", "p.vst3", "in.wav", "--output=out.wav", "--set", "a=b=c",
                                                      "--set=width = 50", "--program", "Kick", "--state-in", "s1",
                                                      "--state-out", "s2", "--rate=44100", "--block-size", "64" },
                                                    options);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        EXPECT_EQ (options.command, host::HostOptions::Command::render);
        EXPECT_EQ (options.plugin, "p.vst3");
        EXPECT_EQ (options.input.getFileName(), "in.wav");
        EXPECT_EQ (options.output.getFileName(), "out.wav");
        // Fatal, because the next lines index both entries. "a=b=c" is split at its first equals
        // sign, giving "a" and "b=c"; "width = 50" loses the spaces around its sign.
        ASSERT_EQ (options.parameterSettings.size(), 2u);
        EXPECT_EQ (options.parameterSettings[0], std::make_pair (juce::String ("a"), juce::String ("b=c")));
        EXPECT_EQ (options.parameterSettings[1], std::make_pair (juce::String ("width"), juce::String ("50")));
        EXPECT_EQ (options.program, juce::String ("Kick"));
        EXPECT_EQ (options.stateIn.getFileName(), "s1");
        EXPECT_EQ (options.stateOut.getFileName(), "s2");
        EXPECT_EQ (options.sampleRate, 44100.0);
        EXPECT_EQ (options.blockSize, 64);
    }

} // namespace
} // namespace brannoval::test
