// The LV2 plug-in's entry point: JUCE's descriptor, with an activation that makes the instance fresh.
#include "engine/processor/Lv2Activation.h"

#include <juce_audio_processors/format_types/LV2_SDK/lv2/lv2/core/lv2.h>

#include <map>
#include <mutex>

// JUCE's LV2 client, compiled with its entry point renamed to this (CMakeLists.txt).
LV2_SYMBOL_EXPORT const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);

namespace
{
const LV2_Descriptor& clientDescriptor()
{
    return *juce_lv2_descriptor (0);
}

/** The processor of each live instance, by the client's handle, which hosts and the client's own
    editor and state functions keep using. */
class Processors
{
public:
    void add (LV2_Handle handle, juce::AudioProcessor& processor)
    {
        const std::lock_guard<std::mutex> scope (lock);
        byHandle[handle] = &processor;
    }

    juce::AudioProcessor* find (LV2_Handle handle)
    {
        const std::lock_guard<std::mutex> scope (lock);
        const auto found = byHandle.find (handle);
        return found != byHandle.end() ? found->second : nullptr;
    }

    void remove (LV2_Handle handle)
    {
        const std::lock_guard<std::mutex> scope (lock);
        byHandle.erase (handle);
    }

private:
    std::mutex lock;
    std::map<LV2_Handle, juce::AudioProcessor*> byHandle;
};

Processors& processors()
{
    static Processors instances;
    return instances;
}

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    brannoval::lv2::takeProcessorBuilt();
    auto* handle = clientDescriptor().instantiate (descriptor, sampleRate, bundlePath, features);

    if (auto* processor = brannoval::lv2::takeProcessorBuilt(); handle != nullptr && processor != nullptr)
        processors().add (handle, *processor);

    return handle;
}

// Prepared again, every stage starts from silence with its parameters in place: what a new instance
// plays, and what the VST3 client does on activation.
void activate (LV2_Handle handle)
{
    clientDescriptor().activate (handle);

    if (auto* processor = processors().find (handle))
        processor->prepareToPlay (processor->getSampleRate(), processor->getBlockSize());
}

void deactivate (LV2_Handle handle)
{
    if (auto* processor = processors().find (handle))
        processor->releaseResources();

    clientDescriptor().deactivate (handle);
}

void cleanup (LV2_Handle handle)
{
    processors().remove (handle);
    clientDescriptor().cleanup (handle);
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    const auto* client = juce_lv2_descriptor (index);

    if (client == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor { client->URI, instantiate, client->connect_port, activate,
                                             client->run, deactivate, cleanup, client->extension_data };
    return &descriptor;
}
