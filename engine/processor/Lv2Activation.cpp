#include "engine/processor/Lv2Activation.h"

#include <utility>

namespace brannoval::lv2
{

namespace
{
    // The LV2 client builds the processor on the thread that instantiates the plug-in.
    thread_local juce::AudioProcessor* processorBuilt = nullptr;
} // namespace

void noteProcessorBuilt (juce::AudioProcessor& processor) noexcept
{
    processorBuilt = &processor;
}

juce::AudioProcessor* takeProcessorBuilt() noexcept
{
    return std::exchange (processorBuilt, nullptr);
}

} // namespace brannoval::lv2
