/*
 * Loads a VST3 module with dlopen, builds its component and controller and drives both, recording
 * the calls the plug-in makes back. load returns a host only when build succeeded; prepare then
 * has to run before process, which plays blocks on a thread of its own. Parameter and program
 * changes reach the controller at once but wait in pending until process brings them to the
 * processor. Calls back arrive through Handler on whatever thread the plug-in uses, so the record
 * is kept under a lock.
 */
#include "tests/host/Vst3DirectHost.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <tuple>

// The SDK's interfaces have no virtual destructors: the plug-in releases what it holds through counts.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

namespace brannoval::test
{

using namespace Steinberg;

namespace
{
    constexpr int numChannels = 2;

    // The host's own objects live as long as the host: their counts are not kept.
    template<typename... Interfaces>
    class HostObject : public Interfaces...
    {
    public:
        virtual ~HostObject() = default;

        // The fold tries the interfaces in their listed order and stops at the first match: a
        // Handler asked for IUnitHandler fails two tests, matches the third and never tries
        // IHostApplication. An unknown id leaves the object null.
        tresult PLUGIN_API queryInterface (const TUID requested, void** object) override
        {
            *object = nullptr;
            (tryInterface<Interfaces> (requested, object) || ...);

            // Each interface brings its own FUnknown base, so the cast has to name one. Taking the
            // first every time gives an object the same FUnknown address for each query.
            if (*object == nullptr && FUnknownPrivate::iidEqual (requested, FUnknown::iid))
                *object = static_cast<FUnknown*> (static_cast<FirstInterface*> (this));

            return *object != nullptr ? kResultOk : kNoInterface;
        }

        // release never deletes, which also lets streams and parameter lists live on the stack.
        // The plug-in must not keep a pointer to those beyond the call they were passed to.
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

    private:
        using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;

        template<typename Interface>
        bool tryInterface (const TUID requested, void** object)
        {
            if (! FUnknownPrivate::iidEqual (requested, Interface::iid))
                return false;

            *object = static_cast<Interface*> (this);
            return true;
        }
    };

    // A growing byte buffer with one position shared by reading and writing, so whoever has
    // written must seek back to the start before reading. The position stays between 0 and the
    // buffer's size.
    class MemoryStream final : public HostObject<IBStream>
    {
    public:
        tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
        {
            // Cuts a read at the end of the data: with 10 bytes, position 8 and 4 wanted, 2 are
            // copied. A read at the end copies 0 and still returns kResultOk, so the count is what
            // tells.
            const auto count = std::clamp<int64> (static_cast<int64> (bytes.size()) - position, 0, numBytes);
            std::memcpy (buffer, bytes.data() + position, static_cast<size_t> (count));
            position += count;

            if (numBytesRead != nullptr)
                *numBytesRead = static_cast<int32> (count);

            return kResultOk;
        }

        tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
        {
            // Overwrites from the position and grows the buffer only for what goes past its end:
            // writing 4 bytes at position 8 of 10 makes it 12.
            const auto end = static_cast<size_t> (position + numBytes);

            if (end > bytes.size())
                bytes.resize (end);

            std::memcpy (bytes.data() + position, buffer, static_cast<size_t> (numBytes));
            position += numBytes;

            if (numBytesWritten != nullptr)
                *numBytesWritten = numBytes;

            return kResultOk;
        }

        tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
        {
            // Any mode other than the first two counts from the end. The clamp keeps the position
            // inside the data: in 10 bytes, -3 from the end gives 7 and 50 from the start gives
            // 10.
            const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position
                                                                          : static_cast<int64> (bytes.size());
            position = std::clamp<int64> (base + offset, 0, static_cast<int64> (bytes.size()));

            if (result != nullptr)
                *result = position;

            return kResultOk;
        }

        tresult PLUGIN_API tell (int64* result) override
        {
            *result = position;
            return kResultOk;
        }

    private:
        std::vector<char> bytes;
        int64 position = 0;
    };

    class ParameterQueue final : public HostObject<Vst::IParamValueQueue>
    {
    public:
        explicit ParameterQueue (Vst::ParamID parameterId) :
            id (parameterId) {}

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return static_cast<int32> (points.size()); }

        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
        {
            if (index < 0 || index >= getPointCount())
                return kResultFalse;

            std::tie (sampleOffset, value) = points[static_cast<size_t> (index)];
            return kResultOk;
        }

        tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
        {
            index = getPointCount();
            points.emplace_back (sampleOffset, value);
            return kResultOk;
        }

    private:
        const Vst::ParamID id;
        std::vector<std::pair<int32, Vst::ParamValue>> points;
    };

    // The parameter queues of one block. They are held by unique_ptr so that the raw pointers
    // given out stay valid when the vector grows; they end with this object.
    class ParameterChanges final : public HostObject<Vst::IParameterChanges>
    {
    public:
        int32 PLUGIN_API getParameterCount() override { return static_cast<int32> (queues.size()); }

        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            return index >= 0 && index < getParameterCount() ? queues[static_cast<size_t> (index)].get() : nullptr;
        }

        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
        {
            index = getParameterCount();
            queues.push_back (std::make_unique<ParameterQueue> (id));
            return queues.back().get();
        }

    private:
        std::vector<std::unique_ptr<ParameterQueue>> queues;
    };
} // namespace

// The flags of restartComponent are bits, so the plain comparison is true only when the latency
// bit stands alone; a call that combines it with another change does not count.
bool HostCall::isLatencyNoticeOnly() const
{
    return function == "restartComponent" && argument == Vst::kLatencyChanged;
}

std::ostream& operator<< (std::ostream& out, const HostCall& call)
{
    return out << call.function << " (" << call.argument << ") from "
               << (call.onHostThread ? "the host's thread" : "another thread");
}

struct Vst3DirectHost::Module
{
    using EntryFunction = bool (*) (void*);
    using ExitFunction = bool (*)();
    using FactoryFunction = IPluginFactory* (*)();

    // Unwinds the loading in reverse: the factory and the exit function are code inside the
    // library, so both are done with before dlclose. Each step is skipped when loading never got
    // that far.
    ~Module()
    {
        if (factory != nullptr)
            factory->release();

        if (exit != nullptr)
            exit();

        if (library != nullptr)
            dlclose (library);
    }

    void* library = nullptr;
    ExitFunction exit = nullptr;
    IPluginFactory* factory = nullptr;
};

// Raw references to the plug-in's objects, released in the host's destructor. They stay null until
// build obtains them, so a host built halfway can still be taken down.
struct Vst3DirectHost::Objects
{
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
    Vst::ParamID programParameter = Vst::kNoParamId;
    int32 numPrograms = 0;
    std::vector<uint32_t> parameters;
};

/** What the plug-in sees of the host: its application, component handler and unit handler. Every
    call the plug-in makes is recorded with its thread. */
class Vst3DirectHost::Handler final : public HostObject<Vst::IComponentHandler, Vst::IComponentHandler2,
                                                        Vst::IUnitHandler, Vst::IHostApplication>
{
public:
    explicit Handler (Vst3DirectHost& hostToRecord) :
        host (hostToRecord) {}

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return recorded ("beginEdit", id); }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override { return recorded ("performEdit", id, value); }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return recorded ("endEdit", id); }
    // The flags are noted but not acted on: no latency is read again and nothing is restarted.
    tresult PLUGIN_API restartComponent (int32 flags) override { return recorded ("restartComponent", flags); }

    tresult PLUGIN_API setDirty (TBool state) override { return recorded ("setDirty", state); }
    tresult PLUGIN_API requestOpenEditor (FIDString) override { return recorded ("requestOpenEditor", 0); }
    tresult PLUGIN_API startGroupEdit() override { return recorded ("startGroupEdit", 0); }
    tresult PLUGIN_API finishGroupEdit() override { return recorded ("finishGroupEdit", 0); }

    tresult PLUGIN_API notifyUnitSelection (Vst::UnitID unit) override { return recorded ("notifyUnitSelection", unit); }
    tresult PLUGIN_API notifyProgramListChange (Vst::ProgramListID, int32 program) override
    {
        return recorded ("notifyProgramListChange", program);
    }

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char16_t hostName[] = u"Brannoval direct host";
        std::memcpy (name, hostName, sizeof (hostName));
        return kResultOk;
    }

    // The component and controller are connected directly, so no messages are needed.
    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }

private:
    tresult recorded (const char* function, int64_t argument, double value = 0.0)
    {
        host.record (function, argument, value);
        return kResultOk;
    }

    Vst3DirectHost& host;
};

Vst3DirectHost::Vst3DirectHost() :
    module (std::make_unique<Module>()),
    handler (std::make_unique<Handler> (*this)),
    objects (std::make_unique<Objects>())
{
}

std::unique_ptr<Vst3DirectHost> Vst3DirectHost::load (const juce::File& bundle)
{
    std::unique_ptr<Vst3DirectHost> host (new Vst3DirectHost());
    return host->build (bundle) ? std::move (host) : nullptr;
}

// Each stage needs the ones before it: library, module entry, factory, component, controller,
// connection, then state. A false return comes with a test failure that names the reason, and
// leaves the clean-up to the destructors.
bool Vst3DirectHost::build (const juce::File& bundle)
{
    const auto binary = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
    // keeps the plug-in's symbols away from libraries loaded later.
    module->library = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (module->library == nullptr)
    {
        ADD_FAILURE() << "cannot load " << binary.getFullPathName() << ": " << dlerror();
        return false;
    }

    const auto entry = reinterpret_cast<Module::EntryFunction> (dlsym (module->library, "ModuleEntry"));
    const auto getFactory = reinterpret_cast<Module::FactoryFunction> (dlsym (module->library, "GetPluginFactory"));
    module->exit = reinterpret_cast<Module::ExitFunction> (dlsym (module->library, "ModuleExit"));

    if (entry == nullptr || getFactory == nullptr || module->exit == nullptr || ! entry (module->library))
    {
        // Without a successful entry the exit must not be called, and Module calls it whenever it
        // is set.
        module->exit = nullptr;
        ADD_FAILURE() << binary.getFullPathName() << " is not a VST3 module";
        return false;
    }

    module->factory = getFactory();
    auto& o = *objects;

    for (int32 i = 0; module->factory != nullptr && i < module->factory->countClasses() && o.component == nullptr; ++i)
    {
        PClassInfo info;

        if (module->factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            module->factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&o.component));
    }

    if (o.component == nullptr || o.component->initialize (static_cast<Vst::IHostApplication*> (handler.get())) != kResultOk)
    {
        ADD_FAILURE() << "no audio component in " << binary.getFullPathName();
        return false;
    }

    TUID controllerClass;

    // The component names the class of its controller, and the || chain stops at the first step
    // that fails, so initialize is never called on a controller that was not created.
    if (o.component->getControllerClassId (controllerClass) != kResultOk || module->factory->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&o.controller)) != kResultOk || o.controller->initialize (static_cast<Vst::IHostApplication*> (handler.get())) != kResultOk)
    {
        ADD_FAILURE() << "no edit controller in " << binary.getFullPathName();
        return false;
    }

    // As Ardour and JUCE's hosting do: the handler first, then the connection, then the controller
    // learns the component's state.
    o.controller->setComponentHandler (handler.get());
    o.component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&o.processor));
    o.component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&o.componentConnection));
    o.controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&o.controllerConnection));

    if (o.processor == nullptr || o.componentConnection == nullptr || o.controllerConnection == nullptr)
    {
        ADD_FAILURE() << "the component is no audio processor, or the two cannot be connected";
        return false;
    }

    o.componentConnection->connect (o.controllerConnection);
    o.controllerConnection->connect (o.componentConnection);

    MemoryStream state;
    o.component->getState (&state);
    // getState leaves the position at the end, so without the seek the controller would read
    // nothing.
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    o.controller->setComponentState (&state);

    for (int32 i = 0; i < o.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info;
        o.controller->getParameterInfo (i, info);

        // The program flag is tested first, so the program parameter never joins the ordinary list
        // even when it can be automated. Steps are the gaps between programs: a stepCount of 4
        // means 5 programs.
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
        {
            o.programParameter = info.id;
            o.numPrograms = info.stepCount + 1;
        }
        else if ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0)
        {
            o.parameters.push_back (info.id);
        }
    }

    // One stereo bus each way, set and switched on while the component is still inactive; prepare
    // activates it afterwards.
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    o.processor->setBusArrangements (&stereo, 1, &stereo, 1);
    o.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    o.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    return true;
}

// Takes the plug-in down in the reverse of its setup: processing, activity, connection, then the
// objects. It runs for half-built hosts as well, hence the null checks. Module unloads the library
// only after this body, when the members are destroyed.
Vst3DirectHost::~Vst3DirectHost()
{
    auto& o = *objects;

    if (active)
    {
        o.processor->setProcessing (false);
        o.component->setActive (false);
    }

    if (o.componentConnection != nullptr && o.controllerConnection != nullptr)
    {
        o.componentConnection->disconnect (o.controllerConnection);
        o.controllerConnection->disconnect (o.componentConnection);
    }

    for (auto* connection : { o.componentConnection, o.controllerConnection })
        if (connection != nullptr)
            connection->release();

    if (o.processor != nullptr)
        o.processor->release();

    if (o.controller != nullptr)
    {
        o.controller->setComponentHandler (nullptr);
        o.controller->terminate();
        o.controller->release();
    }

    if (o.component != nullptr)
    {
        o.component->terminate();
        o.component->release();
    }
}

// setupProcessing is allowed only on an inactive component, so a running one is stopped first.
// That lets a test call this again with another rate or block size.
void Vst3DirectHost::prepare (double sampleRate, int newBlockSize)
{
    auto& o = *objects;

    if (active)
    {
        o.processor->setProcessing (false);
        o.component->setActive (false);
    }

    blockSize = newBlockSize;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
    o.processor->setupProcessing (setup);
    o.component->setActive (true);
    o.processor->setProcessing (true);
    active = true;
}

// Plays one block for each entry, an empty entry being a block without changes of its own; three
// entries at a block size of 256 give 768 samples. The audio output and the changes the plug-in
// reports are not handed back.
void Vst3DirectHost::process (const std::vector<std::vector<ParameterChange>>& changesPerBlock)
{
    auto& o = *objects;
    auto changes = changesPerBlock;

    // Waiting changes go ahead of the block's own, so for the same parameter the one given to
    // process comes last.
    if (! changes.empty())
        changes.front().insert (changes.front().begin(), pending.begin(), pending.end());

    pending.clear();

    // On a separate thread, calls the plug-in makes from within process are recorded with an id
    // other than the caller's. Capturing by reference holds because join waits for the thread.
    std::thread audio ([&]
                       {
                           std::vector<std::vector<float>> input (numChannels, std::vector<float> (static_cast<size_t> (blockSize)));
                           auto output = input;
                           std::vector<float*> inputs, outputs;

                           for (int channel = 0; channel < numChannels; ++channel)
                           {
                               inputs.push_back (input[static_cast<size_t> (channel)].data());
                               outputs.push_back (output[static_cast<size_t> (channel)].data());
                           }

                           int64 position = 0;

                           for (const auto& blockChanges : changes)
                           {
                               // A quiet sine that runs on across blocks, as position adds the
                               // samples already played: at a block size of 256, the second block
                               // starts at sin (12.8).
                               for (auto& channel : input)
                                   for (size_t i = 0; i < channel.size(); ++i)
                                       channel[i] = 0.25f * std::sin (0.05f * static_cast<float> (position + static_cast<int64> (i)));

                               ParameterChanges inputChanges, outputChanges;

                               for (const auto& change : blockChanges)
                               {
                                   int32 index = 0;
                                   inputChanges.addParameterData (change.id, index)->addPoint (0, change.value, index);
                               }

                               Vst::AudioBusBuffers in, out;
                               in.numChannels = out.numChannels = numChannels;
                               in.channelBuffers32 = inputs.data();
                               out.channelBuffers32 = outputs.data();

                               // With its state flags at zero the context declares nothing valid
                               // beyond the sample position, so no tempo or running transport is
                               // announced.
                               Vst::ProcessContext context {};
                               context.projectTimeSamples = position;

                               Vst::ProcessData data;
                               data.processMode = Vst::kRealtime;
                               data.symbolicSampleSize = Vst::kSample32;
                               data.numSamples = blockSize;
                               data.numInputs = data.numOutputs = 1;
                               data.inputs = &in;
                               data.outputs = &out;
                               data.inputParameterChanges = &inputChanges;
                               data.outputParameterChanges = &outputChanges;
                               data.processContext = &context;
                               o.processor->process (data);
                               position += blockSize;
                           } });
    audio.join();
}

// Feeds the component its own current state and then tells the controller. The state is read
// twice, so the stream is rewound before each read.
void Vst3DirectHost::restoreState()
{
    auto& o = *objects;
    MemoryStream state;
    o.component->getState (&state);
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    o.component->setState (&state);
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    o.controller->setComponentState (&state);
}

// Spreads the programs evenly over 0 to 1: index 2 of 5 programs gives 2 / 4 = 0.5. The max avoids
// a division by zero with one program or none. The index must lie between 0 and numPrograms - 1,
// as nothing clamps it here.
void Vst3DirectHost::selectProgram (int program)
{
    const auto& o = *objects;
    const auto value = static_cast<double> (program) / std::max (1, o.numPrograms - 1);
    o.controller->setParamNormalized (o.programParameter, value);
    pending.push_back ({ o.programParameter, value });
}

void Vst3DirectHost::setParameter (uint32_t id, double normalisedValue)
{
    objects->controller->setParamNormalized (id, normalisedValue);
    pending.push_back ({ id, normalisedValue });
}

std::vector<uint32_t> Vst3DirectHost::parameterIds() const
{
    return objects->parameters;
}

int Vst3DirectHost::numPrograms() const
{
    return objects->numPrograms;
}

double Vst3DirectHost::latencySamples() const
{
    return objects->processor->getLatencySamples();
}

// Calls from the plug-in's other threads give no event to wait for, so they get a fixed second to
// reach record.
void Vst3DirectHost::letLateCallsArrive() const
{
    std::this_thread::sleep_for (std::chrono::seconds (1));
}

// Runs on whichever thread the plug-in calls from, so the thread is compared here and stored with
// the call.
void Vst3DirectHost::record (const char* function, int64_t argument, double value)
{
    const auto thread = std::this_thread::get_id();
    const std::lock_guard<std::mutex> scope (callLock);
    recorded.push_back ({ function, argument, value, thread, thread == hostThread });
}

// Returns a copy made under the lock, so the caller can go through it while more calls come in.
std::vector<HostCall> Vst3DirectHost::calls() const
{
    const std::lock_guard<std::mutex> scope (callLock);
    return recorded;
}

void Vst3DirectHost::clearCalls()
{
    const std::lock_guard<std::mutex> scope (callLock);
    recorded.clear();
}

} // namespace brannoval::test

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
