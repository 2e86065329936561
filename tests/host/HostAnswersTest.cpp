#include "tests/host/HostedPlugin.h"

#include <gtest/gtest.h>

namespace brannoval::test
{
namespace
{

    class HostAnswers : public testing::TestWithParam<PluginFormat>
    {
    };

    TEST_P (HostAnswers, IdentityIsAnEffectWithoutMidi)
    {
        const auto hosted = HostedPlugin::load (GetParam());
        ASSERT_NE (hosted, nullptr);
        auto& instance = hosted->instance();

        EXPECT_EQ (hosted->description().name, "Brannoval Channel Strip");
        EXPECT_EQ (instance.getName(), "Brannoval Channel Strip");
        EXPECT_EQ (hosted->description().manufacturerName, "Brannoval DSP");
        EXPECT_FALSE (hosted->description().isInstrument);
        EXPECT_FALSE (instance.acceptsMidi());
        EXPECT_FALSE (instance.producesMidi());
        EXPECT_FALSE (instance.isMidiEffect());
        EXPECT_EQ (instance.getMainBusNumInputChannels(), 2);
        EXPECT_EQ (instance.getMainBusNumOutputChannels(), 2);
    }

    INSTANTIATE_TEST_SUITE_P (EachFormat, HostAnswers, testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                              [] (const auto& testInfo)
                              { return std::string (formatName (testInfo.param)); });

    // The tail, the version and the bypass parameter reach a host only through VST3: JUCE's LV2 host
    // reports no tail or version, and the LV2 build hands out no bypass parameter of its own.
    TEST (Vst3HostAnswers, VersionTailAndBypassParameter)
    {
        const auto hosted = HostedPlugin::load (PluginFormat::vst3);
        ASSERT_NE (hosted, nullptr);
        hosted->prepare();
        auto& instance = hosted->instance();

        EXPECT_EQ (hosted->description().version, "1.2.0");
        EXPECT_DOUBLE_EQ (instance.getTailLengthSeconds(), 0.5);

        auto* bypass = instance.getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        EXPECT_EQ (bypass->getName (100), "Bypass");
        EXPECT_EQ (bypass, hosted->parameter ("masterBypass"));
        instance.releaseResources();
    }

    TEST (Lv2HostAnswers, HostBypassIsTheEnabledPortNotMasterBypass)
    {
        const auto hosted = HostedPlugin::load (PluginFormat::lv2);
        ASSERT_NE (hosted, nullptr);
        auto& instance = hosted->instance();

        auto* bypass = instance.getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        EXPECT_EQ (bypass->getName (100), "Bypass");
        EXPECT_EQ (bypass->getDefaultValue(), 0.0f);
        EXPECT_NE (bypass, hosted->parameter ("masterBypass"));
        EXPECT_NE (hosted->parameter ("masterBypass"), nullptr);
    }

    struct LayoutCase
    {
        const char* name;
        juce::AudioChannelSet input, output;
        bool accepted;
    };

    TEST (Vst3HostAnswers, BusLayoutsOnlyMonoOrStereoWithoutNarrowing)
    {
        using Set = juce::AudioChannelSet;
        const LayoutCase cases[] {
            { "mono -> mono", Set::mono(), Set::mono(), true },
            { "stereo -> stereo", Set::stereo(), Set::stereo(), true },
            { "mono -> stereo", Set::mono(), Set::stereo(), true },
            { "stereo -> mono", Set::stereo(), Set::mono(), false },
            { "5.1 -> 5.1", Set::create5point1(), Set::create5point1(), false },
            { "stereo -> 5.1", Set::stereo(), Set::create5point1(), false },
            { "5.1 -> stereo", Set::create5point1(), Set::stereo(), false },
            { "LCR -> LCR", Set::createLCR(), Set::createLCR(), false },
        };

        const auto hosted = HostedPlugin::load (PluginFormat::vst3);
        ASSERT_NE (hosted, nullptr);

        for (const auto& c : cases)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (c.input);
            layout.outputBuses.add (c.output);
            EXPECT_EQ (hosted->instance().checkBusesLayoutSupported (layout), c.accepted) << c.name;
        }
    }

    // A VST3 host may switch any bus off; JUCE's wrapper then keeps the processor's own layout and feeds it
    // silence. What must hold is that such a host hears silence, not stale or random samples.
    TEST (Vst3HostAnswers, DisabledInputGivesSilence)
    {
        const auto hosted = HostedPlugin::load (PluginFormat::vst3);
        ASSERT_NE (hosted, nullptr);
        auto& instance = hosted->instance();

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::disabled());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (instance.setBusesLayout (layout));
        host::prepareInstance (instance, hosted->sampleRate, hosted->blockSize);

        const Channels loud (2, std::vector<float> (static_cast<size_t> (hosted->sampleRate), 0.5f));
        const auto output = hosted->process (loud);

        // The tape stage's bias offset settles out through its DC blocker, so silence in is a
        // vanishing residue out rather than exact zeros.
        for (const auto& channel : output)
            for (const auto sample : channel)
                ASSERT_LT (std::abs (sample), 1.0e-6f);

        instance.releaseResources();
    }

    // Through the host, as in the processor: a mono input is copied to both sides of a stereo output.
    TEST (Vst3HostAnswers, MonoInputReachesBothOutputs)
    {
        const auto hosted = HostedPlugin::load (PluginFormat::vst3);
        ASSERT_NE (hosted, nullptr);
        auto& instance = hosted->instance();

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (instance.setBusesLayout (layout));
        host::prepareInstance (instance, hosted->sampleRate, hosted->blockSize);
        hosted->set ("masterBypass", "On");

        const auto numSamples = 8192;
        std::vector<float> input (static_cast<size_t> (numSamples));

        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 0.25f * static_cast<float> (std::sin (0.05 * static_cast<double> (i)));

        const auto output = hosted->process ({ input });
        const auto latency = instance.getLatencySamples();
        ASSERT_EQ (output.size(), 2u);

        // Past the bypass crossfade both outputs are the input, delayed by the latency.
        for (int i = 4096; i < numSamples; ++i)
        {
            const auto delayed = input[static_cast<size_t> (i - latency)];
            ASSERT_NEAR (output[0][static_cast<size_t> (i)], delayed, 1.0e-6f) << "left, sample " << i;
            ASSERT_NEAR (output[1][static_cast<size_t> (i)], delayed, 1.0e-6f) << "right, sample " << i;
        }

        instance.releaseResources();
    }

} // namespace
} // namespace brannoval::test
