#pragma once

#include "tests/host/HostedPlugin.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brannoval::test
{

/** A bare LV2 host on lilv, as Ardour and jalv are: it runs the built LV2 bundle directly and reads
    the parameter messages (patch:Set) the plug-in writes to its output atom port, which is all such a
    host knows of the parameters' current values. */
class Lv2DirectHost
{
public:
    /** Loads the bundle and instantiates its one plug-in; records a test failure when it cannot. */
    Lv2DirectHost (const juce::File& bundle, double sampleRate, int blockSize);
    ~Lv2DirectHost();

    bool isReady() const noexcept { return instance != nullptr; }

    /** Runs one block of silence and returns the values the plug-in reported in it, by parameter ID. */
    std::map<juce::String, float> run();

    /** Runs the signal through in blocks, as a host plays a track, and returns the output. */
    Channels process (const Channels& input);

    /** Deactivates the instance and activates it again, as a host does when it stops and resumes it. */
    void reactivate();

    /** Restores a state as an LV2 host restores a saved session (text in the state's Turtle form). */
    void restoreState (const juce::String& turtle);

    /** Applies one of the bundle's presets, chosen by its label, through the host's preset support. */
    void applyPreset (const juce::String& label);

private:
    struct World;

    uint32_t map (const char* uri);
    const char* unmap (uint32_t urid);
    void restore (void* lilvState);
    void connectPorts();
    void runBlock (int numSamples);

    std::unique_ptr<World> world;
    void* instance = nullptr;
    const int blockSize;

    std::mutex uridLock;
    std::map<std::string, uint32_t> uridsByUri;
    std::vector<std::string> urisByUrid { "" };

    std::vector<std::vector<float>> audio;
    std::vector<size_t> audioInputs, audioOutputs;
    std::vector<uint64_t> inputSequence, outputSequence;
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
};

} // namespace brannoval::test
