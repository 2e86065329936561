// Hostile host state blocks: a restore must never crash, hang or leak, must leave every parameter
// usable, and what it restored must survive a save and a second restore unchanged. The instances
// live across inputs (a restore replaces the whole parameter state), which keeps the rate high.
#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    brannoval::fuzz::initialise();

    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return -1;

    static DruskStripAudioProcessor restored, again;
    static juce::ValueTree lastRoundTrip;
    restored.setStateInformation (data, static_cast<int> (size));
    brannoval::fuzz::requireUsableParameters (restored);

    // A refused block (most inputs) leaves the tree that was checked last time: no second round trip.
    if (restored.apvts.state == lastRoundTrip)
        return 0;

    lastRoundTrip = restored.apvts.state;

    juce::MemoryBlock saved;
    restored.getStateInformation (saved);

    again.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    for (auto* parameter : restored.getParameters())
        if (parameter->getValue() != again.getParameters()[parameter->getParameterIndex()]->getValue())
            std::abort();

    return 0;
}
