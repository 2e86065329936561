/*
 * Carries out the two commands once the options are parsed: one loads a plug-in and prints a
 * report on it, the other passes audio through it and writes the result. A render runs as a chain
 * in which each step returns early on failure: source audio, saved state, plug-in, bus layout,
 * settings, processing, output files and report. The source is loaded before the plug-in because
 * its sample rate is the one used for loading, preparing, rendering and writing.
 */
#include "tools/host/Commands.h"

#include "tools/host/AudioFiles.h"
#include "tools/host/BusLayouts.h"
#include "tools/host/DemoSignal.h"
#include "tools/host/InfoReport.h"
#include "tools/host/PluginSettings.h"
#include "tools/host/Progress.h"
#include "tools/host/Renderer.h"

#include <cmath>

namespace brannoval::host
{

namespace
{
    constexpr double defaultSampleRate = 48000.0;

    juce::String formatDecibels (double decibels)
    {
        // The logarithm of a silent signal's level is not finite, so such values get a fixed text
        // instead of a formatted number.
        return std::isfinite (decibels) ? juce::String (decibels, 2) + " dBFS" : juce::String ("-inf dBFS");
    }

    /** The audio to render and a line saying what it is. */
    juce::Result loadSource (const HostOptions& options, AudioClip& source, juce::String& description)
    {
        // With no input file the demo is synthesised directly at the requested rate, so a rate
        // mismatch cannot arise on this path.
        if (options.input == juce::File())
        {
            source.sampleRate = options.sampleRate.value_or (defaultSampleRate);
            source.samples = makeDemoSignal (source.sampleRate);
            description = "built-in demo";
            return juce::Result::ok();
        }

        if (auto read = readWav (options.input, source); read.failed())
            return read;

        // A rate that differs from the file's is refused, not converted: --rate 48000 with a 44100
        // Hz file fails here. Without --rate the file's own rate stands.
        if (options.sampleRate.has_value() && *options.sampleRate != source.sampleRate)
            return juce::Result::fail ("--rate " + juce::String (*options.sampleRate) + " does not match the input file's rate of " + juce::String (source.sampleRate) + " Hz");

        description = options.input.getFullPathName();
        return juce::Result::ok();
    }

    // Chooses and applies the layout before preparing the instance, because a plug-in's buses have
    // to be settled before its processing resources are set up.
    juce::Result prepareForSource (juce::AudioPluginInstance& instance, const AudioClip& source, int blockSize)
    {
        juce::AudioProcessor::BusesLayout layout;

        if (auto chosen = chooseLayoutForInput (instance, source.samples.getNumChannels(), layout); chosen.failed())
            return chosen;

        // Accepting a layout when asked does not guarantee that it can be applied, so the switch
        // is checked separately.
        if (! instance.setBusesLayout (layout))
            return juce::Result::fail ("the plug-in refused the layout it said it accepts");

        prepareInstance (instance, source.sampleRate, blockSize);
        return juce::Result::ok();
    }

    juce::Result writeOutputs (const HostOptions& options, juce::AudioPluginInstance& instance, const AudioClip& rendered)
    {
        // The audio is written first. If it fails, no state file is written; if the state then
        // fails, the finished WAV file stays on disk.
        if (auto written = writeWav (options.output, rendered); written.failed())
            return written;

        if (options.stateOut == juce::File())
            return juce::Result::ok();

        juce::MemoryBlock state;
        // Taken after the render, so it holds the state the plug-in ended up in, including the
        // applied settings.
        instance.getStateInformation (state);

        if (! options.stateOut.replaceWithData (state.getData(), state.getSize()))
            return juce::Result::fail ("cannot write " + options.stateOut.getFullPathName());

        return juce::Result::ok();
    }

    void printRenderReport (std::ostream& out, const LoadedPlugin& plugin, const juce::String& sourceDescription,
                            const AudioClip& source, const juce::StringArray& applied, const RenderResult& result,
                            const juce::File& output)
    {
        const auto rate = source.sampleRate;
        const auto levels = measureLevels (result.output);
        // Seconds of audio per second of processing: 10 s rendered in 0.5 s gives 20. A measured
        // time of zero yields 0 instead of a division by zero.
        const auto realTimeFactor = result.processingSeconds > 0.0 ? result.audioSeconds / result.processingSeconds : 0.0;

        out << "Plug-in:          " << plugin.description.name << " (" << plugin.description.pluginFormatName << ")\n"
            << "Input:            " << sourceDescription << ", " << juce::String (source.samples.getNumSamples() / rate, 2)
            << " s, " << source.samples.getNumChannels() << " ch, " << rate << " Hz\n";

        for (const auto& line : applied)
            out << "Set:              " << line << "\n";

        // Samples become milliseconds at the source rate, so 480 samples at 48000 Hz print as
        // 10.00 ms.
        out << "Latency:          " << result.latencySamples << " samples (" << juce::String (1000.0 * result.latencySamples / rate, 2)
            << " ms)\n"
            << "Output:           " << output.getFullPathName() << ", " << juce::String (result.output.getNumSamples() / rate, 2)
            << " s, " << result.output.getNumChannels() << " ch\n"
            << "Peak:             " << formatDecibels (levels.peakDb) << "\n"
            << "RMS:              " << formatDecibels (levels.rmsDb) << "\n"
            << "Real-time factor: " << juce::String (realTimeFactor, 1) << "x\n";
    }
} // namespace

juce::Result runInfoCommand (const HostOptions& options, std::ostream& out)
{
    PluginLoader loader;
    LoadedPlugin plugin;
    const auto rate = options.sampleRate.value_or (defaultSampleRate);

    if (auto loaded = loader.load (options.plugin, rate, options.blockSize, plugin); loaded.failed())
        return loaded;

    printInfoReport (out, plugin, rate, options.blockSize);
    return juce::Result::ok();
}

juce::Result runRenderCommand (const HostOptions& options, std::ostream& out)
{
    // Checked up front so that a mistyped folder fails at once and not after a long render.
    if (! options.output.getParentDirectory().isDirectory())
        return juce::Result::fail ("no such folder for the output: " + options.output.getParentDirectory().getFullPathName());

    AudioClip source;
    juce::String sourceDescription;
    juce::MemoryBlock state;

    if (auto loaded = loadSource (options, source, sourceDescription); loaded.failed())
        return loaded;

    // The file is read before the plug-in is loaded, so an unreadable one is reported early. Its
    // format can be checked only once the plug-in's description is known.
    if (options.stateIn != juce::File())
        if (auto read = readStateFile (options.stateIn, state); read.failed())
            return read;

    // Locals are destroyed in reverse order, so the loaded plug-in goes before its loader. Keep
    // the two in this order.
    PluginLoader loader;
    LoadedPlugin plugin;

    if (auto loaded = loader.load (options.plugin, source.sampleRate, options.blockSize, plugin); loaded.failed())
        return loaded;

    // An empty block means there is no state to check, as when --state-in was not given.
    if (! state.isEmpty())
        if (auto matches = checkStateFormat (state, plugin.description, options.stateIn); matches.failed())
            return matches;

    if (auto prepared = prepareForSource (*plugin.instance, source, options.blockSize); prepared.failed())
        return prepared;

    juce::StringArray applied;

    // Settings go in after the layout is set and the instance prepared, and before the first block
    // is rendered.
    if (auto set = applySettings (plugin, options, state, applied); set.failed())
        return set;

    RenderResult result;

    {
        // The scope ends the progress display before the files are written and the report is
        // printed.
        Progress progress;
        result = Renderer (*plugin.instance, source.sampleRate, options.blockSize)
                     .render (source.samples, [&progress] (double fraction)
                              { progress.update (fraction); });
    }

    const AudioClip rendered { result.output, source.sampleRate };

    if (auto written = writeOutputs (options, *plugin.instance, rendered); written.failed())
        return written;

    // Comes after writeOutputs, which still asks the instance for its state.
    plugin.instance->releaseResources();
    printRenderReport (out, plugin, sourceDescription, source, applied, result, options.output);
    return juce::Result::ok();
}

} // namespace brannoval::host
