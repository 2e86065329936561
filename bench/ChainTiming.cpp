// Times plug-ins run in series on the same stereo noise, loaded through the project's headless host
// code as a DAW loads them. Only the plug-ins' processing is timed. bench/compare-peers.sh runs it.

#include "tools/host/BusLayouts.h"
#include "tools/host/PluginLoader.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
using brannoval::host::LoadedPlugin;

// Length of the silence run through the chain before the measured noise; 9600 samples at 48 kHz.
constexpr double preRollSeconds = 0.2;

struct Options
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double seconds = 20.0;
    juce::StringArray plugins;
};

const char* const usage =
    "Usage: brannoval-chain-timing [--rate HZ] [--block-size N] [--seconds S] <plug-in>...\n"
    "Runs S seconds (default 20) of stereo noise through the plug-ins in series, each at its\n"
    "defaults, and prints the processing time and the real-time factor.\n";

// Returns false when the usage text should be shown. An argument that does not start with "--" is
// taken as a plug-in, and their order on the command line is the order of the chain. A repeated
// option keeps its last value.
bool parse (const juce::StringArray& arguments, Options& options)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto takesValue = argument == "--rate" || argument == "--block-size" || argument == "--seconds";

        // Checked before any branch reads arguments[++i], so an option at the very end is
        // rejected.
        if (takesValue && i + 1 >= arguments.size())
            return false;

        if (argument == "--rate")
            options.sampleRate = arguments[++i].getDoubleValue();
        else if (argument == "--block-size")
            options.blockSize = arguments[++i].getIntValue();
        else if (argument == "--seconds")
            options.seconds = arguments[++i].getDoubleValue();
        else if (argument.startsWith ("--"))
            return false;
        else
            options.plugins.add (argument);
    }

    // Also catches values that are not numbers: getDoubleValue and getIntValue give 0 for such
    // text, which fails these limits.
    return ! options.plugins.isEmpty() && options.sampleRate >= 1000.0 && options.blockSize > 0 && options.seconds > 0.0;
}

// The fixed seed makes the noise the same on every run, so results for different chains can be
// compared.
juce::AudioBuffer<float> makeNoise (int numSamples)
{
    juce::AudioBuffer<float> noise (2, numSamples);
    juce::Random random (7);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            noise.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    return noise;
}

// Loads one plug-in, gives it a layout chosen for two input channels and prepares it. The layout
// is set before prepareInstance, since the channel counts have to be settled before processing is
// prepared. The first step that fails ends the sequence and its message goes back to main.
juce::Result loadStereo (brannoval::host::PluginLoader& loader, const juce::String& plugin, const Options& options,
                         LoadedPlugin& loaded)
{
    if (auto result = loader.load (plugin, options.sampleRate, options.blockSize, loaded); result.failed())
        return result;

    juce::AudioProcessor::BusesLayout layout;

    if (auto chosen = brannoval::host::chooseLayoutForInput (*loaded.instance, 2, layout); chosen.failed())
        return chosen;

    if (! loaded.instance->setBusesLayout (layout))
        return juce::Result::fail (plugin + " refused the layout it said it accepts");

    brannoval::host::prepareInstance (*loaded.instance, options.sampleRate, options.blockSize);
    return juce::Result::ok();
}

/** Every plug-in in turn on the same buffer; returns the seconds spent inside them. */
double runChain (std::vector<LoadedPlugin>& chain, const juce::AudioBuffer<float>& input, int blockSize)
{
    // The widest channel count in the chain, and at least the two channels of the input. One
    // plug-in with four inputs, for example, makes the shared buffer four channels wide for all of
    // them.
    const auto numChannels = [&]
    {
        auto most = 2;

        for (auto& plugin : chain)
            most = std::max ({ most, plugin.instance->getTotalNumInputChannels(), plugin.instance->getTotalNumOutputChannels() });

        return most;
    }();

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    std::chrono::steady_clock::duration spent {};

    for (int position = 0; position < input.getNumSamples(); position += blockSize)
    {
        const auto numSamples = std::min (blockSize, input.getNumSamples() - position);
        buffer.setSize (numChannels, numSamples, false, false, true);
        // setSize leaves old samples in place here, so without this the channels beyond the input
        // would still hold the previous block's output.
        buffer.clear();

        for (int c = 0; c < input.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, input, c, position, numSamples);

        // The clock starts after the input is copied and covers the whole chain for this block.
        const auto start = std::chrono::steady_clock::now();

        for (auto& plugin : chain)
        {
            // A plug-in may leave events in the buffer, which must not reach the next one.
            midi.clear();
            plugin.instance->processBlock (buffer, midi);
        }

        spent += std::chrono::steady_clock::now() - start;
    }

    return std::chrono::duration<double> (spent).count();
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    Options options;

    if (! parse (arguments, options))
    {
        std::cerr << usage;
        return 2;
    }

    // Declared before the loader and the chain, so that it is destroyed after them and JUCE is
    // still running while the plug-ins are deleted.
    juce::ScopedJuceInitialiser_GUI juce;
    brannoval::host::PluginLoader loader;
    // Sized up front: each slot is filled in place by loadStereo.
    std::vector<LoadedPlugin> chain (static_cast<size_t> (options.plugins.size()));

    for (int i = 0; i < options.plugins.size(); ++i)
    {
        if (auto loaded = loadStereo (loader, options.plugins[i], options, chain[static_cast<size_t> (i)]); loaded.failed())
        {
            std::cerr << "brannoval-chain-timing: error: " << loaded.getErrorMessage() << "\n";
            return 1;
        }
    }

    const auto numSamples = static_cast<int> (options.seconds * options.sampleRate);
    juce::AudioBuffer<float> silence (2, static_cast<int> (preRollSeconds * options.sampleRate));
    silence.clear();
    // The returned time is dropped, which keeps the cost of the plug-ins' first blocks out of the
    // result. The plug-ins are not prepared again, so the noise run continues from the state this
    // leaves.
    runChain (chain, silence, options.blockSize);
    const auto seconds = runChain (chain, makeNoise (numSamples), options.blockSize);

    for (auto& plugin : chain)
        plugin.instance->releaseResources();

    // 20 seconds of audio processed in 0.5 seconds gives a factor of 40.00x.
    std::cout << "Processing seconds: " << juce::String (seconds, 6) << "\n"
              << "Real-time factor:   " << juce::String (options.seconds / seconds, 2) << "x\n";
    return 0;
}
