/*
 * Loads an LV2 bundle through lilv, gives its ports buffers and runs it block by block, turning
 * the patch:Set messages in the output sequence into a map of parameter values. The constructor
 * does all the setup; a failure there leaves instance null, which the public calls test before
 * they touch lilv. Every run goes through runBlock, which rewrites both sequence headers, so the
 * messages of a block must be read before the next one starts. World holds what lilv and the
 * plug-in point into, so the instance has to be freed before it.
 */
#include "tests/host/Lv2DirectHost.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

namespace brannoval::test
{

namespace
{
    const char* const pluginUri = "https://brannoval.com/plugins/channel-strip";

    // Room for a report of every parameter and more, as the plug-in's description asks.
    constexpr size_t sequenceWords = 8192;

    // lilv wants a bundle's URI to end in a slash, because relative names in its manifest are
    // resolved against it as a directory.
    juce::String bundleUri (const juce::File& bundle)
    {
        return juce::URL (bundle).toString (false) + "/";
    }
} // namespace

// Holds the lilv objects and the features handed to the plug-in. The features point at fields of
// this same object, so it must stay at one address.
struct Lv2DirectHost::World
{
    LilvWorld* lilv = lilv_world_new();
    const LilvPlugin* plugin = nullptr;

    LV2_URID_Map mapData {};
    LV2_URID_Unmap unmapData {};
    int32_t maxBlockLength = 0;
    int32_t sequenceSize = static_cast<int32_t> (sequenceWords * sizeof (uint64_t));
    std::vector<LV2_Options_Option> options;

    LV2_Feature mapFeature { LV2_URID__map, &mapData };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmapData };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedBlockFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[5] { &mapFeature, &unmapFeature, &optionsFeature, &boundedBlockFeature, nullptr };

    ~World() { lilv_world_free (lilv); }
};

Lv2DirectHost::Lv2DirectHost (const juce::File& bundle, double sampleRate, int block) :
    world (std::make_unique<World>()), blockSize (block)
{
    auto& w = *world;
    // The URID callbacks are plain C function pointers, so the host travels as the handle and the
    // captureless lambdas turn it back into an object.
    w.mapData = { this, [] (LV2_URID_Map_Handle self, const char* uri)
                  { return static_cast<Lv2DirectHost*> (self)->map (uri); } };
    w.unmapData = { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid)
                    { return static_cast<Lv2DirectHost*> (self)->unmap (urid); } };
    w.maxBlockLength = blockSize;

    const auto intType = map (LV2_ATOM__Int);
    // Each option points at its value, here a field of World. The zeroed entry marks the end of
    // the list, and data() is taken only once the vector is filled, since growth would move the
    // entries.
    w.options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &w.maxBlockLength },
                  { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &w.maxBlockLength },
                  { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &w.sequenceSize },
                  { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    w.optionsFeature.data = w.options.data();

    auto* bundleNode = lilv_new_uri (w.lilv, bundleUri (bundle).toRawUTF8());
    lilv_world_load_bundle (w.lilv, bundleNode);
    lilv_node_free (bundleNode);

    auto* uriNode = lilv_new_uri (w.lilv, pluginUri);
    w.plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (w.lilv), uriNode);
    lilv_node_free (uriNode);

    if (w.plugin == nullptr)
    {
        ADD_FAILURE() << "lilv finds no " << pluginUri << " in " << bundle.getFullPathName();
        return;
    }

    auto* lilvInstance = lilv_plugin_instantiate (w.plugin, sampleRate, w.features);

    if (lilvInstance == nullptr)
    {
        ADD_FAILURE() << "the plug-in did not instantiate";
        return;
    }

    // Ports are connected before activation, and instance is set before both because connectPorts
    // reads it.
    instance = lilvInstance;
    connectPorts();
    lilv_instance_activate (lilvInstance);
}

// The body frees the instance while the buffers, the URID tables and World still exist; the
// members are destroyed only afterwards.
Lv2DirectHost::~Lv2DirectHost()
{
    if (auto* lilvInstance = static_cast<LilvInstance*> (instance))
    {
        lilv_instance_deactivate (lilvInstance);
        lilv_instance_free (lilvInstance);
    }
}

// Gives a URI the next number on first sight and the same number from then on. The table starts
// with one empty entry, so the first URI gets 1 and 0 stays free as LV2's value for no URID. The
// lock covers both tables, which must grow together.
uint32_t Lv2DirectHost::map (const char* uri)
{
    const std::lock_guard<std::mutex> lock (uridLock);
    const auto [entry, added] = uridsByUri.emplace (uri, static_cast<uint32_t> (urisByUrid.size()));

    if (added)
        urisByUrid.push_back (uri);

    return entry->second;
}

const char* Lv2DirectHost::unmap (uint32_t urid)
{
    const std::lock_guard<std::mutex> lock (uridLock);
    return urid > 0 && urid < urisByUrid.size() ? urisByUrid[urid].c_str() : nullptr;
}

void Lv2DirectHost::connectPorts()
{
    auto* lilvInstance = static_cast<LilvInstance*> (instance);
    auto* audioPort = lilv_new_uri (world->lilv, LV2_CORE__AudioPort);
    auto* inputPort = lilv_new_uri (world->lilv, LV2_CORE__InputPort);

    inputSequence.assign (sequenceWords, 0);
    outputSequence.assign (sequenceWords, 0);

    const auto numPorts = lilv_plugin_get_num_ports (world->plugin);

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (world->plugin, index);
        const juce::String symbol (lilv_node_as_string (lilv_port_get_symbol (world->plugin, port)));
        void* data = nullptr;

        // The index is noted before the buffer is added, so audio.size() is that buffer's place.
        // Growing audio moves the inner vectors but not their samples, so pointers already given
        // to the plug-in stay valid.
        if (lilv_port_is_a (world->plugin, port, audioPort))
        {
            (lilv_port_is_a (world->plugin, port, inputPort) ? audioInputs : audioOutputs).push_back (audio.size());
            data = audio.emplace_back (static_cast<size_t> (blockSize), 0.0f).data();
        }
        else if (symbol == "in")
            data = inputSequence.data();
        else if (symbol == "out")
            data = outputSequence.data();
        else if (symbol == "latency")
            data = &latency;
        else if (symbol == "freeWheeling")
            data = &freeWheeling;
        else if (symbol == "enabled")
            data = &enabled;

        EXPECT_NE (data, nullptr) << "no buffer for the port " << symbol;
        lilv_instance_connect_port (lilvInstance, index, data);
    }

    lilv_node_free (inputPort);
    lilv_node_free (audioPort);
}

// Expects an instance that is not null and at most blockSize samples, the length of the audio
// buffers.
void Lv2DirectHost::runBlock (int numSamples)
{
    auto* input = reinterpret_cast<LV2_Atom_Sequence*> (inputSequence.data());
    input->atom = { sizeof (LV2_Atom_Sequence_Body), map (LV2_ATOM__Sequence) };
    input->body = { 0, 0 };

    // The host offers the whole buffer; the plug-in writes its sequence over it.
    auto* output = reinterpret_cast<LV2_Atom_Sequence*> (outputSequence.data());
    // An atom's size leaves out its own header: 65536 bytes less 8 gives 65528.
    output->atom = { static_cast<uint32_t> (sequenceWords * sizeof (uint64_t) - sizeof (LV2_Atom)), map (LV2_ATOM__Chunk) };

    lilv_instance_run (static_cast<LilvInstance*> (instance), static_cast<uint32_t> (numSamples));
}

std::map<juce::String, float> Lv2DirectHost::run()
{
    std::map<juce::String, float> reported;

    if (instance == nullptr)
        return reported;

    // process leaves its samples in the same buffers, so they are cleared to make the block
    // silent.
    for (auto& channel : audio)
        std::fill (channel.begin(), channel.end(), 0.0f);

    runBlock (blockSize);
    const auto* output = reinterpret_cast<const LV2_Atom_Sequence*> (outputSequence.data());

    const auto objectType = map (LV2_ATOM__Object);
    const auto setType = map (LV2_PATCH__Set);
    const auto propertyKey = map (LV2_PATCH__property);
    const auto valueKey = map (LV2_PATCH__value);
    const auto floatType = map (LV2_ATOM__Float);
    const juce::String parameterPrefix = juce::String (pluginUri) + ":";

    LV2_ATOM_SEQUENCE_FOREACH (output, event)
    {
        if (event->body.type != objectType)
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != setType)
            continue;

        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, propertyKey, &property, valueKey, &value, 0);

        if (property == nullptr || value == nullptr || value->type != floatType)
        {
            ADD_FAILURE() << "a patch:Set without a property or a float value";
            continue;
        }

        const juce::String uri (unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body));
        EXPECT_TRUE (uri.startsWith (parameterPrefix)) << uri;
        // A property URI ending in channel-strip:lowCut is stored as lowCut. When one block sets a
        // parameter twice, the later value stays.
        reported[uri.fromFirstOccurrenceOf (parameterPrefix, false, false)] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
    }

    return reported;
}

// Cuts the signal into blocks of blockSize with a shorter last one: 600 samples at 256 run as 256,
// 256 and 88. The first channel's length counts for all, so the others must be at least as long.
// Without an instance no ports were connected, and the result has no channels.
Channels Lv2DirectHost::process (const Channels& input)
{
    const auto numSamples = input.empty() ? 0 : input.front().size();
    Channels output (audioOutputs.size(), std::vector<float> (numSamples));

    if (instance == nullptr)
        return output;

    EXPECT_EQ (input.size(), audioInputs.size()) << "one input signal per audio input port";

    for (size_t offset = 0; offset < numSamples; offset += static_cast<size_t> (blockSize))
    {
        const auto length = std::min (static_cast<size_t> (blockSize), numSamples - offset);

        for (size_t channel = 0; channel < std::min (input.size(), audioInputs.size()); ++channel)
            std::copy_n (input[channel].begin() + static_cast<std::ptrdiff_t> (offset), length, audio[audioInputs[channel]].begin());

        runBlock (static_cast<int> (length));

        for (size_t channel = 0; channel < audioOutputs.size(); ++channel)
            std::copy_n (audio[audioOutputs[channel]].begin(), length, output[channel].begin() + static_cast<std::ptrdiff_t> (offset));
    }

    return output;
}

void Lv2DirectHost::reactivate()
{
    ASSERT_TRUE (isReady());
    auto* lilvInstance = static_cast<LilvInstance*> (instance);
    lilv_instance_deactivate (lilvInstance);
    lilv_instance_activate (lilvInstance);
}

// Takes over the state and frees it after use. The void pointer keeps lilv's types out of the
// header, and a null one fails the test here.
void Lv2DirectHost::restore (void* lilvState)
{
    ASSERT_NE (lilvState, nullptr) << "lilv could not read the state";
    auto* state = static_cast<LilvState*> (lilvState);

    // Port values (enabled, freeWheeling) stay the host's own.
    const auto ignorePortValue = [] (const char*, void*, const void*, uint32_t, uint32_t) {};
    lilv_state_restore (state, static_cast<LilvInstance*> (instance), ignorePortValue, nullptr, 0, world->features);
    lilv_state_free (state);
}

void Lv2DirectHost::restoreState (const juce::String& turtle)
{
    ASSERT_TRUE (isReady());
    restore (lilv_state_new_from_string (world->lilv, &world->mapData, turtle.toRawUTF8()));
}

void Lv2DirectHost::applyPreset (const juce::String& label)
{
    ASSERT_TRUE (isReady());
    auto* presetClass = lilv_new_uri (world->lilv, LV2_PRESETS__Preset);
    auto* labelPredicate = lilv_new_uri (world->lilv, LILV_NS_RDFS "label");
    auto* presets = lilv_plugin_get_related (world->plugin, presetClass);
    LilvState* state = nullptr;

    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        // A preset's label and values can sit in a file of their own that the manifest only points
        // to, so it is loaded before the label is looked up.
        lilv_world_load_resource (world->lilv, preset);
        auto* labels = lilv_world_find_nodes (world->lilv, preset, labelPredicate, nullptr);

        if (labels != nullptr && juce::String (lilv_node_as_string (lilv_nodes_get_first (labels))) == label)
            state = lilv_state_new_from_world (world->lilv, &world->mapData, preset);

        lilv_nodes_free (labels);

        if (state != nullptr)
            break;
    }

    // Freed before the check below, because a failed ASSERT returns from the function at once.
    lilv_nodes_free (presets);
    lilv_node_free (labelPredicate);
    lilv_node_free (presetClass);

    ASSERT_NE (state, nullptr) << "no preset labelled " << label;
    restore (state);
}

} // namespace brannoval::test
