#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** LV2 asks an instance that the host activates to behave as a fresh one, and JUCE's LV2 client does
    nothing then. The plug-in's LV2 entry (Lv2Entry.cpp) prepares the processor again on activation,
    as the VST3 client does; it learns from here which processor an instantiation built. */
namespace brannoval::lv2
{

/** Remembers, for this thread, a processor just built for the LV2 client. */
void noteProcessorBuilt (juce::AudioProcessor& processor) noexcept;

/** The processor last built for the LV2 client on this thread, forgotten as it is handed out; null
    when none was built since. */
juce::AudioProcessor* takeProcessorBuilt() noexcept;

} // namespace brannoval::lv2
