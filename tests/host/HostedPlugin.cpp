/*
 * Finds the built plug-in bundles and host tool below the folder named by BRANNOVAL_BUILD_DIR, and
 * drives a loaded plug-in for the tests. A caller first gets an object from load(), which returns
 * null on failure, then calls prepare() before process(). Sample rate and block size are fixed at
 * load and reused by both. Failures are recorded as test failures where they occur, but the
 * caller's own code keeps running.
 */
#include "tests/host/HostedPlugin.h"

#include "tools/host/ParameterLookup.h"

#include <gtest/gtest.h>

namespace brannoval::test
{

namespace
{
    juce::File buildFolder()
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("BRANNOVAL_BUILD_DIR", {});
        EXPECT_TRUE (folder.isNotEmpty()) << "BRANNOVAL_BUILD_DIR is not set";
        return juce::File (folder);
    }
} // namespace

const char* formatName (PluginFormat format)
{
    return format == PluginFormat::vst3 ? "VST3" : "LV2";
}

void PrintTo (PluginFormat format, std::ostream* out)
{
    *out << formatName (format);
}

juce::File builtPlugin (PluginFormat format)
{
    const auto artefacts = buildFolder().getChildFile ("BrannovalChannelStrip_artefacts");
    const auto bundleName = format == PluginFormat::vst3 ? "Brannoval Channel Strip.vst3" : "Brannoval Channel Strip.lv2";

    // The first configuration that holds the bundle wins, so a Release build hides a newer Debug
    // build in the same folder.
    for (const auto& configuration : { "Release", "Debug", "RelWithDebInfo", "MinSizeRel", "" })
    {
        const auto bundle = artefacts.getChildFile (configuration).getChildFile (formatName (format)).getChildFile (bundleName);

        if (bundle.exists())
            return bundle;
    }

    ADD_FAILURE() << "no built " << formatName (format) << " under " << artefacts.getFullPathName();
    return {};
}

juce::File builtHostTool()
{
    return buildFolder().getChildFile ("tools/host/brannoval-host");
}

HostedPlugin::HostedPlugin (double rate, int block) :
    sampleRate (rate), blockSize (block)
{
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (PluginFormat format, double sampleRate, int blockSize)
{
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<HostedPlugin> hosted (new HostedPlugin (sampleRate, blockSize));
    const auto bundle = builtPlugin (format);
    const auto result = hosted->loader.load (bundle.getFullPathName(), sampleRate, blockSize, hosted->plugin);

    if (result.failed())
    {
        ADD_FAILURE() << result.getErrorMessage();
        return nullptr;
    }

    return hosted;
}

juce::AudioProcessorParameter* HostedPlugin::parameter (const juce::String& parameterId)
{
    return host::findParameterById (*plugin.instance, plugin.description, parameterId);
}

void HostedPlugin::set (const juce::String& parameterId, const juce::String& valueText)
{
    auto* found = parameter (parameterId);
    // A failed ASSERT returns from this function only. The caller carries on with the parameter
    // unchanged.
    ASSERT_NE (found, nullptr) << "no hosted parameter " << parameterId;
    host::setParameterFromText (*found, valueText);
}

void HostedPlugin::prepare()
{
    const auto stereo = juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (stereo);
    layout.outputBuses.add (stereo);
    // The layout comes before preparation, so the instance is prepared for the channels it will
    // process. If stereo is refused, the function returns here and the instance stays unprepared.
    ASSERT_TRUE (plugin.instance->setBusesLayout (layout));
    host::prepareInstance (*plugin.instance, sampleRate, blockSize);
}

Channels HostedPlugin::process (const Channels& input, const std::function<void (int)>& beforeBlock)
{
    auto& instance = *plugin.instance;
    // The first channel sets the length for all, so there must be at least one channel and none
    // may be shorter than the first.
    const auto numSamples = static_cast<int> (input.front().size());
    const auto numOutputs = instance.getTotalNumOutputChannels();
    // processBlock reads its input from and writes its output to the same buffer, which therefore
    // needs the larger of the two channel counts.
    const auto numBufferChannels = std::max (instance.getTotalNumInputChannels(), numOutputs);

    Channels output (static_cast<size_t> (numOutputs), std::vector<float> (static_cast<size_t> (numSamples)));
    juce::AudioBuffer<float> buffer (numBufferChannels, blockSize);
    juce::MidiBuffer midi;

    for (int offset = 0, block = 0; offset < numSamples; offset += blockSize, ++block)
    {
        if (beforeBlock)
            beforeBlock (block);

        // The last block may be short: 5962 samples at a block size of 512 make eleven full blocks
        // and one of 330.
        const auto length = std::min (blockSize, numSamples - offset);
        // The final argument reuses the existing allocation when the block shrinks. The old
        // contents need not survive.
        buffer.setSize (numBufferChannels, length, false, false, true);
        // The buffer still holds the previous block's output, which would otherwise feed any
        // channel the input doesn't supply.
        buffer.clear();

        for (int channel = 0; channel < std::min (numBufferChannels, static_cast<int> (input.size())); ++channel)
            buffer.copyFrom (channel, 0, input[static_cast<size_t> (channel)].data() + offset, length);

        instance.processBlock (buffer, midi);

        for (int channel = 0; channel < numOutputs; ++channel)
            std::copy_n (buffer.getReadPointer (channel), length, output[static_cast<size_t> (channel)].data() + offset);
    }

    return output;
}

} // namespace brannoval::test
