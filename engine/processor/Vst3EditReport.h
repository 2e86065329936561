#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace Steinberg::Vst
{
class IComponentHandler;
} // namespace Steinberg::Vst

namespace brannoval
{

/** Shows a VST3 host the parameters that a program it picked has moved, when it picked it on a thread
    that is not JUCE's message thread (a host that has given the plug-in no run loop). JUCE 7.0.5's
    wrapper then sends the host nothing but the processor's output changes, and its controller keeps
    the old values, so a host that asked the controller again would read those. Each moved value goes
    to the host as an edit on the host's own thread, inside its call, with no gesture around it. */
class Vst3EditReport
{
public:
    Vst3EditReport() = default;
    ~Vst3EditReport();

    /** The host's component handler, as JUCE's VST3 wrapper hands it over once it is connected. */
    void setHandler (Steinberg::FUnknown* handler);

    /** Sends the host each parameter whose normalised value is no longer the one in `before`. */
    void reportMoved (const juce::Array<juce::AudioProcessorParameter*>& parameters, const std::vector<float>& before);

private:
    Steinberg::Vst::IComponentHandler* handler = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Vst3EditReport)
};

} // namespace brannoval
