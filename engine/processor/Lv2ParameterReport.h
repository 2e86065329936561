#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace brannoval
{

/** Tells an LV2 host the current value of every parameter. JUCE's LV2 client sends a value only when
    it moves, and an LV2 host knows no other. A host may also throw away what the plug-in writes in a
    block: Ardour runs one right after instantiating or restoring the plug-in to measure its latency.
    So the values go out at once and again once the host has gone on to a second block. */
class Lv2ParameterReport : private juce::Timer
{
public:
    explicit Lv2ParameterReport (juce::AudioProcessor& processor);
    ~Lv2ParameterReport() override;

    /** In the LV2 plug-in only: reports every value now and again once two blocks have begun. Not
        from the audio thread. */
    void request();

    /** Counts a block; lock-free, for the audio thread. */
    void blockProcessed() noexcept;

private:
    void timerCallback() override;
    void sendEveryValue();

    juce::AudioProcessor& processor;
    juce::CriticalSection lock;
    std::atomic<uint64_t> blocksProcessed { 0 };
    uint64_t blocksAtRequest = 0;
};

} // namespace brannoval
