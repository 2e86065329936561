// The preset list menu with 10,000 user presets: building it, and building and opening it on screen
// as a click on the preset name does. Run it under a virtual display (xvfb-run).

#include "bench/ManyPresets.h"
#include "editor/FaceplateResources.h"
#include "engine/processor/PluginProcessor.h"
#include "presets/PresetBar.h"
#include "tests/support/XServerCalls.h"

#include <benchmark/benchmark.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
void listMenu (benchmark::State& state, bool opened)
{
    manyPresets::folder();
    juce::ScopedJuceInitialiser_GUI juceRunning;
    // A virtual display without a window manager refuses some of the framework's window properties.
    guiTests::ignoreServerErrors();
    DruskStripAudioProcessor processor;
    brannoval::presets::PresetBar bar (processor.presetManager, faceplateResources::makeTypeface());
    bar.setBounds (0, 0, 1600, 54);
    bar.addToDesktop (0);
    bar.setVisible (true);

    for (auto _ : state)
    {
        if (! opened)
        {
            benchmark::DoNotOptimize (bar.buildList());
            continue;
        }

        bar.showList();
        state.PauseTiming();
        juce::PopupMenu::dismissAllActiveMenus();
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        state.ResumeTiming();
    }
}

void listMenuBuilt (benchmark::State& state) { listMenu (state, false); }
void listMenuOpened (benchmark::State& state) { listMenu (state, true); }
} // namespace

BENCHMARK (listMenuBuilt)->Unit (benchmark::kMillisecond);
BENCHMARK (listMenuOpened)->Unit (benchmark::kMillisecond)->Iterations (5);
