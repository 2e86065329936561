#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brannoval::test
{

/** One call the plug-in made into its host, and the thread it came from. */
struct HostCall
{
    /** The interface function: "restartComponent", "beginEdit", "performEdit", "endEdit", ... */
    std::string function;
    /** The restart flags, or the parameter ID of an edit. */
    int64_t argument = 0;
    /** The normalised value of an edit. */
    double value = 0.0;
    std::thread::id thread;
    /** Whether it came from the thread that loaded the plug-in and makes every host call of its own. */
    bool onHostThread = false;

    bool isEdit() const { return function == "performEdit"; }
    bool isGesture() const { return function == "beginEdit" || function == "endEdit"; }
    /** A restart that tells of a new latency and of nothing else. */
    bool isLatencyNoticeOnly() const;
};

std::ostream& operator<< (std::ostream& out, const HostCall& call);

/** A bare VST3 host, as a DAW without a plug-in window is: it loads the built module itself, connects
    the component and the edit controller, makes its own calls on the thread that loaded the plug-in,
    runs audio on a thread of its own, and records every call the plug-in makes into it. */
class Vst3DirectHost
{
public:
    /** Loads the bundle's module and builds one instance; records a test failure and returns null when
        it cannot. */
    static std::unique_ptr<Vst3DirectHost> load (const juce::File& bundle);
    ~Vst3DirectHost();

    /** Stops processing if it runs, sets the rate and block size, and starts processing again. */
    void prepare (double sampleRate, int blockSize);

    /** One parameter's new normalised value, as a host's automation sends it to the processor. */
    struct ParameterChange
    {
        uint32_t id = 0;
        double value = 0.0;
    };

    /** Processes blocks of a sine on the audio thread; each block's changes go with it. */
    void process (const std::vector<std::vector<ParameterChange>>& changesPerBlock);
    void process (int numBlocks) { process (std::vector<std::vector<ParameterChange>> (static_cast<size_t> (numBlocks))); }

    /** Saves the component's state and gives it back to component and controller, as a host
        restoring a session does. */
    void restoreState();

    /** Picks a factory program through the controller's program parameter, as Ardour does; the
        processor gets the change with the next block. */
    void selectProgram (int program);

    /** Sets a parameter from the host's side: on the controller now, on the processor with the next block. */
    void setParameter (uint32_t id, double normalisedValue);

    /** The automatable parameters' IDs, without the program parameter. */
    std::vector<uint32_t> parameterIds() const;
    int numPrograms() const;

    double latencySamples() const;

    /** Waits a while for calls that the plug-in may still send from other threads. */
    void letLateCallsArrive() const;

    std::vector<HostCall> calls() const;
    void clearCalls();

private:
    struct Module;
    struct Objects;
    class Handler;

    Vst3DirectHost();
    bool build (const juce::File& bundle);
    void record (const char* function, int64_t argument, double value = 0.0);

    const std::thread::id hostThread = std::this_thread::get_id();
    std::unique_ptr<Module> module;
    std::unique_ptr<Handler> handler;
    std::unique_ptr<Objects> objects;
    std::vector<ParameterChange> pending;
    int blockSize = 0;
    bool active = false;

    mutable std::mutex callLock;
    std::vector<HostCall> recorded;
};

} // namespace brannoval::test
