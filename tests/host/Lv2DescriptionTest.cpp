/*
 * Reads the built LV2 bundle's metadata through lilv, without running the plug-in, and compares it
 * with the classes, URIs, ports, units, named values and presets the tests expect. Each test makes
 * its own BundleDescription, so nothing loaded by one test is visible to another. The tests first
 * check that the plug-in was found, then query the world through objects() and scalePoints() or
 * call lilv directly. Nodes made for queries belong to the BundleDescription and last as long as
 * it does.
 */
#include "tests/host/HostedPlugin.h"

#include <lilv/lilv.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

// The built LV2 bundle as lilv reads it for a host: what kind of plug-in it is, who made it, how a
// host's generic controls print each parameter, and whose its presets are.
namespace brannoval::test
{
namespace
{
    // Parameter and preset URIs are built from this one, as in pluginUri + ":lowCut" and pluginUri
    // + ":preset1", so a change here moves all of them.
    const juce::String pluginUri ("https://brannoval.com/plugins/channel-strip");

    /** The bundle loaded into a lilv world of its own, with the LV2 core description that names the classes. */
    class BundleDescription
    {
    public:
        // Loads in the order lilv needs: bundles, then the specifications found in them, then the
        // classes those define. A bundle that can't be found or read leaves plugin null, which is
        // why the tests assert on it first.
        BundleDescription()
        {
            const auto coreSpecification = juce::File (BRANNOVAL_LV2_SDK_DIR).getChildFile ("lv2/lv2/core");

            for (const auto& bundle : { builtPlugin (PluginFormat::lv2), coreSpecification })
            {
                // lilv expects a bundle's URI to end in a slash, since relative file names in the
                // manifest are resolved against it.
                auto* uri = lilv_new_uri (world, (juce::URL (bundle).toString (false) + "/").toRawUTF8());
                lilv_world_load_bundle (world, uri);
                lilv_node_free (uri);
            }

            lilv_world_load_specifications (world);
            lilv_world_load_plugin_classes (world);
            auto* uri = node (pluginUri);
            // The plug-in belongs to the world and is not freed separately.
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            // Reads the data files linked to the plug-in into the world. objects() and
            // scalePoints() search the world directly, so they depend on this having been done.
            lilv_world_load_resource (world, uri);
        }

        // Nodes have to be freed while their world still exists, so the world goes last.
        ~BundleDescription()
        {
            for (auto* made : nodes)
                lilv_node_free (made);

            lilv_world_free (world);
        }

        const LilvNode* node (const juce::String& uri)
        {
            // The vector holds pointers, so a node handed out earlier stays valid when the vector
            // grows. Callers must not free it.
            return nodes.emplace_back (lilv_new_uri (world, uri.toRawUTF8()));
        }

        const LilvNode* parameter (const juce::String& id) { return node (pluginUri + ":" + id); }

        std::vector<juce::String> objects (const LilvNode* subject, const juce::String& predicate)
        {
            std::vector<juce::String> found;
            // The null object is a wildcard: it matches every value the subject has for this
            // predicate. No match gives an empty vector.
            auto* values = lilv_world_find_nodes (world, subject, node (predicate), nullptr);

            // Here "nodes" is the lilv collection type that the macro pastes into its function
            // names, not the member of that name. The strings are copied out before the collection
            // is freed.
            LILV_FOREACH (nodes, i, values)
            found.emplace_back (lilv_node_as_string (lilv_nodes_get (values, i)));

            lilv_nodes_free (values);
            return found;
        }

        /** The parameter's scale points as value -> label. */
        std::map<float, juce::String> scalePoints (const juce::String& id)
        {
            std::map<float, juce::String> points;
            // Each scale point is a node of its own, with the value and label attached to it, so
            // both take a second lookup. Two points with the same value would merge in the map and
            // show up as a count that is too low.
            auto* found = lilv_world_find_nodes (world, parameter (id), node (LV2_CORE__scalePoint), nullptr);

            LILV_FOREACH (nodes, i, found)
            {
                const auto* point = lilv_nodes_get (found, i);
                auto* value = lilv_world_get (world, point, node (LILV_NS_RDF "value"), nullptr);
                auto* label = lilv_world_get (world, point, node (LILV_NS_RDFS "label"), nullptr);
                EXPECT_TRUE (value != nullptr && label != nullptr) << id;

                // The expectation above records a missing value or label without leaving the
                // function, so this check keeps null nodes from being read and the loop still
                // reaches its cleanup.
                if (value != nullptr && label != nullptr)
                    points[lilv_node_as_float (value)] = lilv_node_as_string (label);

                // lilv_world_get hands over ownership, unlike lilv_nodes_get, whose point belongs
                // to the collection. Freeing null is allowed.
                lilv_node_free (value);
                lilv_node_free (label);
            }

            lilv_nodes_free (found);
            return points;
        }

        // Initialised here so that it exists before the constructor body runs. It is public
        // because the preset test loads further resources into it.
        LilvWorld* const world = lilv_world_new();
        const LilvPlugin* plugin = nullptr;

    private:
        std::vector<LilvNode*> nodes;
    };

    TEST (Lv2Description, ListedAsACompressorAndAnEqWithoutAnEmptyMaintainerAddress)
    {
        BundleDescription bundle;
        ASSERT_NE (bundle.plugin, nullptr);

        const auto types = bundle.objects (bundle.node (pluginUri), LILV_NS_RDF "type");
        for (const auto* type : { LV2_CORE__CompressorPlugin, LV2_CORE__EQPlugin })
            EXPECT_NE (std::find (types.begin(), types.end(), type), types.end()) << type;

        const auto* pluginClass = lilv_plugin_get_class (bundle.plugin);
        // lilv falls back to the general plug-in class when it can't resolve a more specific one,
        // so this also depends on the core specification having been loaded.
        EXPECT_STRNE (lilv_node_as_uri (lilv_plugin_class_get_uri (pluginClass)), LV2_CORE__Plugin);

        // No address is known for the maker, so none is given: an empty one names the bundle's own file.
        auto* email = lilv_plugin_get_author_email (bundle.plugin);
        EXPECT_EQ (email, nullptr) << lilv_node_as_string (email);
        lilv_node_free (email);
        EXPECT_NE (lilv_plugin_get_author_name (bundle.plugin), nullptr);
    }

    // Saved sessions address the parameters by these URIs and the ports by index.
    TEST (Lv2Description, KeepsTheParameterUrisAndThePortOrder)
    {
        BundleDescription bundle;
        ASSERT_NE (bundle.plugin, nullptr);

        const auto writable = bundle.objects (bundle.node (pluginUri), LV2_PATCH__writable);
        // The same count as numPluginParameters in the hosted parameter tests. A parameter added
        // or removed has to change both.
        ASSERT_EQ (writable.size(), size_t { 47 });
        EXPECT_NE (std::find (writable.begin(), writable.end(), pluginUri + ":lowCut"), writable.end());
        EXPECT_NE (std::find (writable.begin(), writable.end(), pluginUri + ":width"), writable.end());

        // The position in this list is the expected port index, so a port inserted in the middle
        // shifts all that follow and fails for each of them.
        const std::vector<juce::String> symbols { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2", "in", "out",
                                                  "latency", "freeWheeling", "enabled" };
        ASSERT_EQ (lilv_plugin_get_num_ports (bundle.plugin), symbols.size());

        for (uint32_t index = 0; index < symbols.size(); ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (bundle.plugin, index);
            EXPECT_EQ (juce::String (lilv_node_as_string (lilv_port_get_symbol (bundle.plugin, port))), symbols[index]);
        }
    }

    TEST (Lv2Description, PlainParametersCarryTheirUnit)
    {
        BundleDescription bundle;
        ASSERT_NE (bundle.plugin, nullptr);

        const std::pair<const char*, const char*> rows[] {
            { "lowGain", LV2_UNITS__db },
            { "highShelfGain", LV2_UNITS__db },
            { "compressorThreshold", LV2_UNITS__db },
            { "highDynamicThreshold", LV2_UNITS__db },
            { "compressorMakeup", LV2_UNITS__db },
            { "inputGain", LV2_UNITS__db },
            { "outputGain", LV2_UNITS__db },
            { "limit", LV2_UNITS__db },
            { "tapeSaturation", LV2_UNITS__pc },
            { "wowFlutter", LV2_UNITS__pc },
            { "tapeMix", LV2_UNITS__pc },
            { "compressorMix", LV2_UNITS__pc },
            { "tapeBias", LV2_UNITS__pc },
            { "width", LV2_UNITS__pc },
        };

        // Comparing the whole list demands exactly one unit: a missing unit, a wrong one and a
        // second one beside the right one all fail.
        for (const auto& [id, unit] : rows)
            EXPECT_EQ (bundle.objects (bundle.parameter (id), LV2_UNITS__unit), std::vector<juce::String> { unit }) << id;

        // A table position is no quantity: its unit is in its named values.
        for (const auto* id : { "lowCut", "lowFreq", "compressorAttack", "tapeType", "compressorRatio", "punch" })
            EXPECT_TRUE (bundle.objects (bundle.parameter (id), LV2_UNITS__unit).empty()) << id;
    }

    TEST (Lv2Description, TableParametersNameTheirValuesAsTheyArePrinted)
    {
        BundleDescription bundle;
        ASSERT_NE (bundle.plugin, nullptr);

        struct Row
        {
            const char* id;
            // The full number of scale points, while "some" lists only those whose labels are
            // checked.
            size_t count;
            std::map<float, juce::String> some;
        };

        // The keys are mostly table positions, so lowCut 4 reads "80 Hz". compressorRatio is keyed
        // by the ratio itself: its four points lie at 2, 4, 8 and 20, not at 0 to 3.
        const Row rows[] {
            { "lowCut", 9, { { 0.0f, "Off" }, { 1.0f, "20 Hz" }, { 4.0f, "80 Hz" }, { 8.0f, "300 Hz" } } },
            { "highCut", 7, { { 0.0f, "Off" }, { 1.0f, "20.0 kHz" }, { 6.0f, "6.00 kHz" } } },
            { "lowFreq", 5, { { 0.0f, "30 Hz" }, { 2.0f, "60 Hz" }, { 4.0f, "100 Hz" } } },
            { "lowMidFreq", 5, { { 0.0f, "200 Hz" }, { 4.0f, "600 Hz" } } },
            { "highMidFreq", 5, { { 1.0f, "1.00 kHz" }, { 4.0f, "5.00 kHz" } } },
            { "highShelfFreq", 5, { { 2.0f, "10.0 kHz" }, { 4.0f, "16.0 kHz" } } },
            { "compressorAttack", 9, { { 0.0f, "0.10 ms" }, { 1.0f, "0.20 ms" }, { 5.0f, "3.0 ms" }, { 8.0f, "100 ms" } } },
            { "compressorRelease", 7, { { 0.0f, "50 ms" }, { 3.0f, "300 ms" }, { 6.0f, "1.00 s" } } },
            { "tapeType", 4, { { 0.0f, "Cassette" }, { 1.0f, "7.5 IPS" }, { 2.0f, "15 IPS" }, { 3.0f, "30 IPS" } } },
            { "compressorRatio", 4, { { 2.0f, "2.0:1" }, { 4.0f, "4.0:1" }, { 8.0f, "8.0:1" }, { 20.0f, "20:1" } } },
            // JUCE's own named values of the switches and the choice stay.
            { "eqOn", 2, { { 0.0f, "Off" }, { 1.0f, "On" } } },
            { "transientPosition", 2, { { 0.0f, "Pre" }, { 1.0f, "Post" } } },
        };

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.id);
            const auto points = bundle.scalePoints (row.id);
            EXPECT_EQ (points.size(), row.count);

            for (const auto& [value, label] : row.some)
            {
                // An exact float lookup works because the keys are small whole numbers, which a
                // float holds exactly.
                const auto found = points.find (value);
                EXPECT_TRUE (found != points.end() && found->second == label) << "no " << label << " at " << value;
            }
        }
    }

    // A host lets the user delete or overwrite a preset it takes for the user's own, and rewrites the
    // bundle to do so. Ardour takes a preset for the bundle's own when it names a file inside the
    // bundle or carries a comment; lilv finds both only once it has loaded the preset's files.
    TEST (Lv2Description, FactoryPresetsAreTheBundlesOwnUnderTheirUrisAndLabels)
    {
        BundleDescription bundle;
        ASSERT_NE (bundle.plugin, nullptr);

        const auto bundleFolder = builtPlugin (PluginFormat::lv2);
        std::map<juce::String, juce::String> labels;
        auto* presets = lilv_plugin_get_related (bundle.plugin, bundle.node (LV2_PRESETS__Preset));

        LILV_FOREACH (nodes, i, presets)
        {
            const auto* preset = lilv_nodes_get (presets, i);
            const juce::String uri (lilv_node_as_uri (preset));
            SCOPED_TRACE (uri);
            // Must come before the queries below, which would otherwise miss what stands only in
            // the preset's own files.
            lilv_world_load_resource (bundle.world, preset);

            const auto label = bundle.objects (preset, LILV_NS_RDFS "label");
            // Ends the test unless there is exactly one label, so front() below always has an
            // element.
            ASSERT_EQ (label.size(), size_t { 1 });
            labels[uri] = label.front();

            EXPECT_EQ (bundle.objects (preset, LILV_NS_RDFS "comment").size(), size_t { 1 });

            const auto files = bundle.objects (preset, LILV_NS_RDFS "seeAlso");
            EXPECT_FALSE (files.empty());

            for (const auto& file : files)
            {
                // Turns the file URL back into a path, so that both the file's existence and its
                // place inside the bundle can be checked.
                const auto path = juce::URL (file).getLocalFile();
                EXPECT_TRUE (path.existsAsFile() && path.isAChildOf (bundleFolder)) << file;
            }
        }

        lilv_nodes_free (presets);

        // Saved sessions name a preset by its URI, and the user knows it by its label.
        ASSERT_EQ (labels.size(), size_t { 23 });

        // With the total fixed at 23, finding each of preset1 to preset23 also rules out a preset
        // under any other URI.
        for (int number = 1; number <= 23; ++number)
            EXPECT_EQ (labels.count (pluginUri + ":preset" + juce::String (number)), size_t { 1 }) << number;

        const std::pair<int, const char*> someLabels[] { { 1, "Default" }, { 2, "Kick" }, { 17, "Spoken / Podcast" }, { 23, "Gentle Master Warmth" } };

        for (const auto& [number, label] : someLabels)
            EXPECT_EQ (labels[pluginUri + ":preset" + juce::String (number)], label);
    }

    // Every parameter gets what LV2 offers for it; these few are plain numbers a host prints well as they are.
    TEST (Lv2Description, EveryOtherParameterHasAUnitOrNamedValues)
    {
        BundleDescription bundle;
        ASSERT_NE (bundle.plugin, nullptr);

        // The sets are compared whole, so the test fails in both directions: when another
        // parameter lacks a unit and named values, and when one of these gains either. The list
        // then has to follow.
        const std::set<juce::String> plainNumbers { "punch", "sustain", "lowShape", "highShape", "lowMidQ", "highMidQ" };
        std::set<juce::String> undescribed;

        for (const auto& uri : bundle.objects (bundle.node (pluginUri), LV2_PATCH__writable))
        {
            // Keeps what follows the plug-in's URI and colon, so a URI ending in ":punch" gives
            // "punch", the form that parameter() and scalePoints() take.
            const auto id = uri.fromFirstOccurrenceOf (pluginUri + ":", false, false);

            if (bundle.objects (bundle.parameter (id), LV2_UNITS__unit).empty() && bundle.scalePoints (id).empty())
                undescribed.insert (id);
        }

        EXPECT_EQ (undescribed, plainNumbers);
    }
} // namespace
} // namespace brannoval::test
