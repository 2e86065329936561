#pragma once

#include "engine/processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>

/** The entry point libFuzzer calls with each input. */
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace brannoval::fuzz
{

/** Points the user folders at a private temporary folder and starts JUCE, once per process. */
void initialise();

/** Stops the run (a crash libFuzzer reports) when a parameter is not finite or outside its range. */
void requireUsableParameters (DruskStripAudioProcessor& processor);

/** The user preset folder that the fuzzer writes its inputs into. */
juce::File presetFolder();

} // namespace brannoval::fuzz
