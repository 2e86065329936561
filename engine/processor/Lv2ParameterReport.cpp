#include "engine/processor/Lv2ParameterReport.h"

namespace brannoval
{

namespace
{
    constexpr int repeatCheckMs = 50;
}

Lv2ParameterReport::Lv2ParameterReport (juce::AudioProcessor& processorToReport) :
    processor (processorToReport)
{
}

Lv2ParameterReport::~Lv2ParameterReport()
{
    stopTimer();
}

void Lv2ParameterReport::request()
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;

    const juce::ScopedLock scope (lock);
    sendEveryValue();
    blocksAtRequest = blocksProcessed.load();
    startTimer (repeatCheckMs);
}

void Lv2ParameterReport::blockProcessed() noexcept
{
    blocksProcessed.fetch_add (1, std::memory_order_relaxed);
}

void Lv2ParameterReport::timerCallback()
{
    const juce::ScopedLock scope (lock);

    // Two blocks begun: the first, which the host may have discarded, is over.
    if (blocksProcessed.load() < blocksAtRequest + 2)
        return;

    stopTimer();
    sendEveryValue();
}

// The client sends what the parameter holds; no value changes.
void Lv2ParameterReport::sendEveryValue()
{
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

} // namespace brannoval
