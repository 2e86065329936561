/*
 * Prints a plain-text report on a loaded plug-in: identity, timing, bus layouts, parameters and
 * programs, in that order. The sections write to one stream and query the same instance. Timing
 * needs the instance prepared and run once, whereas the layout queries come after its resources
 * are released, so the order of the sections matters beyond appearance.
 */
#include "tools/host/InfoReport.h"

#include "tools/host/BusLayouts.h"

#include <ostream>

namespace brannoval::host
{

namespace
{
    constexpr int nameColumnWidth = 30;
    constexpr int labelColumnWidth = 7;

    juce::String padded (const juce::String& text, int width)
    {
        // Padding does not shorten a text longer than the column, and the extra space still
        // separates it from the next one. A width of 5 therefore takes up 6 characters.
        return text.paddedRight (' ', width) + " ";
    }

    juce::String orNone (const juce::String& text)
    {
        return text.isEmpty() ? juce::String ("(none)") : text;
    }

    void printIdentity (std::ostream& out, const LoadedPlugin& plugin)
    {
        const auto& description = plugin.description;
        const auto& instance = *plugin.instance;
        // Null when the plug-in offers no bypass parameter, which the last line of this section
        // tests before asking for a name.
        const auto* bypass = instance.getBypassParameter();

        out << "Name:             " << description.name << "\n"
            << "Manufacturer:     " << orNone (description.manufacturerName) << "\n"
            << "Version:          " << orNone (description.version) << "\n"
            << "Format:           " << description.pluginFormatName << "\n"
            << (description.pluginFormatName == "LV2" ? "URI:              " : "File:             ")
            << description.fileOrIdentifier << "\n"
            << "Category:         " << orNone (description.category) << "\n"
            << "MIDI:             " << (instance.acceptsMidi() ? "input" : "no input") << ", "
            << (instance.producesMidi() ? "output" : "no output") << "\n"
            << "Bypass parameter: " << (bypass != nullptr ? bypass->getName (256) : juce::String ("(none)")) << "\n";
    }

    void printLayouts (std::ostream& out, const juce::AudioPluginInstance& instance)
    {
        out << "\nBus layouts:\n";

        for (const auto& [name, layout] : layoutsToTry())
            out << "  " << padded (name, 20) << (instance.checkBusesLayoutSupported (layout) ? "accepted" : "refused") << "\n";
    }

    // Leaves the instance prepared; the caller releases it.
    void printTiming (std::ostream& out, juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
    {
        prepareInstance (instance, sampleRate, blockSize);

        // processBlock works in place, so the buffer needs enough channels for the larger side: a
        // plug-in with 2 inputs and 1 output gets 2.
        juce::AudioBuffer<float> silence (std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()),
                                          blockSize);
        silence.clear();
        juce::MidiBuffer midi;
        // One silent block runs before the figures are read, so a latency that the plug-in sets
        // while preparing or processing is included.
        instance.processBlock (silence, midi);

        const auto latency = instance.getLatencySamples();
        out << "Latency:          " << latency << " samples at " << sampleRate << " Hz ("
            << juce::String (1000.0 * latency / sampleRate, 2) << " ms)\n"
            << "Tail:             " << instance.getTailLengthSeconds() << " s\n";
    }

    void printParameters (std::ostream& out, juce::AudioPluginInstance& instance)
    {
        const auto& parameters = instance.getParameters();
        out << "\nParameters (" << parameters.size() << "):\n"
            << "  " << padded ("Index", 5) << padded ("Name", nameColumnWidth) << padded ("Label", labelColumnWidth)
            << "Default\n";

        for (auto* parameter : parameters)
            out << "  " << padded (juce::String (parameter->getParameterIndex()), 5)
                << padded (parameter->getName (256), nameColumnWidth) << padded (parameter->getLabel(), labelColumnWidth)
                << parameter->getText (parameter->getDefaultValue(), 256) << "\n";
    }

    void printPrograms (std::ostream& out, juce::AudioPluginInstance& instance)
    {
        const auto numPrograms = instance.getNumPrograms();
        out << "\nPrograms (" << numPrograms << "):\n";

        // Indices start at 0, matching what --program accepts. With no programs, just the heading
        // is printed.
        for (int i = 0; i < numPrograms; ++i)
            out << "  " << padded (juce::String (i), 5) << instance.getProgramName (i) << "\n";
    }
} // namespace

void printInfoReport (std::ostream& out, LoadedPlugin& plugin, double sampleRate, int blockSize)
{
    auto& instance = *plugin.instance;

    printIdentity (out, plugin);
    printTiming (out, instance, sampleRate, blockSize);
    // Must stay between the timing and layout sections, because layouts are to be queried while
    // the instance is not prepared.
    instance.releaseResources();
    printLayouts (out, instance);
    printParameters (out, instance);
    printPrograms (out, instance);
}

} // namespace brannoval::host
