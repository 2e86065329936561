// The preset list, an arrow step and a host-state restore with 10,000 user presets in the folder.

#include "bench/ManyPresets.h"
#include "engine/processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
juce::MemoryBlock stateNaming (DruskStripAudioProcessor& processor, const juce::String& presetName)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    xml->setAttribute ("preset", presetName);
    juce::MemoryBlock named;
    juce::AudioProcessor::copyXmlToBinary (*xml, named);
    return named;
}

void presetList (benchmark::State& state)
{
    manyPresets::folder();
    DruskStripAudioProcessor processor;

    for (auto _ : state)
        benchmark::DoNotOptimize (processor.presetManager.list());
}

// The list just after another program changed the folder, which has it read again.
void presetListAfterAChange (benchmark::State& state)
{
    const auto folder = manyPresets::folder();
    DruskStripAudioProcessor processor;
    const auto notAPreset = folder.getChildFile ("notes.txt");

    for (auto _ : state)
    {
        state.PauseTiming();
        notAPreset.exists() ? notAPreset.deleteFile() : notAPreset.create().wasOk();
        state.ResumeTiming();
        benchmark::DoNotOptimize (processor.presetManager.list());
    }

    notAPreset.deleteFile();
}

// From one user preset to the next: the list, then loading the next file.
void arrowStep (benchmark::State& state)
{
    const auto folder = manyPresets::folder();
    DruskStripAudioProcessor processor;
    processor.presetManager.loadFile (folder.getChildFile (manyPresets::nameOf (5000) + brannoval::presets::PresetManager::fileExtension));

    for (auto _ : state)
        processor.presetManager.step (+1);
}

void restore (benchmark::State& state, const juce::String& presetName)
{
    manyPresets::folder();
    DruskStripAudioProcessor processor;
    const auto block = stateNaming (processor, presetName);

    for (auto _ : state)
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

void restoreNamingAUserPreset (benchmark::State& state) { restore (state, manyPresets::nameOf (5000)); }
void restoreNamingAMissingPreset (benchmark::State& state) { restore (state, "Not There"); }
void restoreNamingAFactoryPreset (benchmark::State& state) { restore (state, "Kick"); }
} // namespace

BENCHMARK (presetList)->Unit (benchmark::kMillisecond);
BENCHMARK (arrowStep)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreNamingAUserPreset)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreNamingAMissingPreset)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreNamingAFactoryPreset)->Unit (benchmark::kMillisecond);
// Last: it leaves the folder just changed, which has the next reads read it again for a moment.
BENCHMARK (presetListAfterAChange)->Unit (benchmark::kMillisecond);
