/*
 * Times a plugin instance loading and then saving XML states that are large or repetitive, with
 * one small ordinary state as the baseline. hostileStates holds a builder for each body, hostBlock
 * wraps the result in the binary form JUCE uses for XML state, and restoreAndSave feeds that block
 * to one processor over and over.
 */
#include "engine/processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Hostile host states of about a mebibyte of text, the most a restore accepts, and the product's own.
struct HostileState
{
    const char* name;
    std::function<std::string()> body;
};

std::string param (const std::string& id, const std::string& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// Stops at the first piece that reaches the wanted size, so it overshoots by less than one piece.
// At 11 bytes an attribute, a million bytes take 90,910 of them, named a999999 down to a909090 and
// so all distinct.
std::string fill (const std::function<std::string (int)>& piece, size_t bytes)
{
    std::string text;

    for (int i = 0; text.size() < bytes; ++i)
        text += piece (i);

    return text;
}

const std::vector<HostileState>& hostileStates()
{
    constexpr size_t megabyte = 1000 * 1000;

    // Each body continues the root tag that hostBlock leaves open, so it has to bring the closing
    // ">" itself.
    static const std::vector<HostileState> states {
        { "own state", []
          { return std::string (" preset=\"Default\">") + param ("lowGain", "-6.0"); } },
        { "90,000 attributes on the root", [&]
          { return fill ([] (int i)
                         { return " a" + std::to_string (999999 - i) + "=\"\""; },
                         megabyte) +
                   ">"; } },
        { "a preset name of a megabyte", [&]
          { return " preset=\"" + std::string (megabyte, 'n') + "\">" + param ("lowGain", "-6.0"); } },
        { "1,500 copies of one parameter", [&]
          { return ">" + fill ([] (int i)
                               { return param ("lowGain", std::to_string (-(i % 12))); },
                               1500 * 36); } },
        { "250,000 empty children", [&]
          { return ">" + fill ([] (int)
                               { return std::string ("<a/>"); },
                               megabyte); } },
    };

    return states;
}

juce::MemoryBlock hostBlock (const std::string& body)
{
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters stateVersion=\"8\"" + body + "</Parameters>";
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    // The stream grows the block ahead of need; flush cuts it back to the bytes written.
    out.flush();
    return block;
}

// A restore of the state into a live instance, then a save, as a host does after loading a session.
void restoreAndSave (benchmark::State& state)
{
    const auto& hostile = hostileStates()[static_cast<size_t> (state.range (0))];
    state.SetLabel (hostile.name);

    // Built before the loop, so their cost stays out of the timing. From the second round on, the
    // instance restores over a state it already holds.
    const auto block = hostBlock (hostile.body());
    DruskStripAudioProcessor processor;

    for (auto _ : state)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }

    state.counters["bytes"] = static_cast<double> (block.getSize());
}

// Both ends are included, so the range has to match the five entries of hostileStates.
BENCHMARK (restoreAndSave)->DenseRange (0, 4)->Unit (benchmark::kMillisecond);
} // namespace
