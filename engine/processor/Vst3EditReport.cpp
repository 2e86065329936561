#include "engine/processor/Vst3EditReport.h"

// The SDK's interface headers are not written for our warnings.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow", "-Wconversion", "-Wsign-conversion")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace brannoval
{

namespace
{
    // The ID by which JUCE's VST3 wrapper, and so the host, knows a parameter: the hash of its ID with
    // the top bit cleared (JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS, the default). Hosts keep these
    // IDs in their projects, so the wrapper cannot change them.
    Steinberg::Vst::ParamID vst3IdOf (const juce::AudioProcessorParameter& parameter)
    {
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
        const auto hash = static_cast<Steinberg::Vst::ParamID> (withId != nullptr ? withId->paramID.hashCode() : 0);
        return hash & 0x7fffffffu;
    }
} // namespace

Vst3EditReport::~Vst3EditReport()
{
    if (handler != nullptr)
        handler->release();
}

void Vst3EditReport::setHandler (Steinberg::FUnknown* newHandler)
{
    if (handler != nullptr)
        handler->release();

    handler = nullptr;

    if (newHandler != nullptr)
        newHandler->queryInterface (Steinberg::Vst::IComponentHandler::iid, reinterpret_cast<void**> (&handler));
}

void Vst3EditReport::reportMoved (const juce::Array<juce::AudioProcessorParameter*>& parameters, const std::vector<float>& before)
{
    if (handler == nullptr)
        return;

    for (int i = 0; i < parameters.size() && static_cast<size_t> (i) < before.size(); ++i)
    {
        const auto value = parameters[i]->getValue();

        if (value != before[static_cast<size_t> (i)])
            handler->performEdit (vst3IdOf (*parameters[i]), static_cast<double> (value));
    }
}

} // namespace brannoval
