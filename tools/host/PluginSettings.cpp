/*
 * Restores a saved state into a loaded plug-in and applies the requested program and parameter
 * values. readStateFile fills the block that checkStateFormat judges and applySettings restores;
 * the first two leave the instance untouched. applySettings stops at the first failure, and what
 * it had applied by then stays in place.
 */
#include "tools/host/PluginSettings.h"

#include "tools/host/ParameterLookup.h"

namespace brannoval::host
{

namespace
{
    juce::Result selectProgram (juce::AudioPluginInstance& instance, const juce::String& program)
    {
        const auto numPrograms = instance.getNumPrograms();

        // Indices count from 0 and share one pass with the names, so the first program that
        // matches either way is chosen: with a program named "2" at index 0, the request "2"
        // selects index 0, not index 2.
        for (int i = 0; i < numPrograms; ++i)
        {
            if (instance.getProgramName (i) == program || juce::String (i) == program.trim())
            {
                instance.setCurrentProgram (i);
                return juce::Result::ok();
            }
        }

        return juce::Result::fail ("no program \"" + program + "\" (the plug-in has " + juce::String (numPrograms) + (numPrograms == 1 ? " program" : " programs") + "; see the info command)");
    }
} // namespace

juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& state)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("no such state file: " + file.getFullPathName());

    if (! file.loadFileAsData (state) || state.isEmpty())
        return juce::Result::fail ("could not read a state from " + file.getFullPathName());

    return juce::Result::ok();
}

juce::Result checkStateFormat (const juce::MemoryBlock& state, const juce::PluginDescription& description,
                               const juce::File& file)
{
    // JUCE's VST3 host keeps a plug-in's state in a binary XML element; its LV2 host writes a Turtle
    // preset that applies to the plug-in's URI.
    const auto& format = description.pluginFormatName;
    // Run only for a VST3 plug-in. getXmlFromBinary returns null for data that is not in JUCE's
    // binary XML form, hence the null test before the tag name.
    const auto isVst3State = [&]
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        return xml != nullptr && xml->hasTagName ("VST3PluginState");
    };
    // The angle brackets make the match exact: "<urn:x>" is not found in a preset for "<urn:x2>".
    const auto isLv2State = [&]
    { return state.toString().contains ("<" + description.fileOrIdentifier + ">"); };

    if ((format == "VST3" && isVst3State()) || (format == "LV2" && isLv2State()))
        return juce::Result::ok();

    return juce::Result::fail (file.getFullPathName() + " holds no " + format + " state (a state is restored through the format that saved it)");
}

juce::Result applySettings (LoadedPlugin& plugin, const HostOptions& options, const juce::MemoryBlock& state,
                            juce::StringArray& applied)
{
    auto& instance = *plugin.instance;

    // The state comes first because restoring it could overwrite the later choices, and the
    // program comes before the parameters because selecting one may change their values.
    if (! state.isEmpty())
        instance.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    if (options.program.has_value())
    {
        if (auto selected = selectProgram (instance, *options.program); selected.failed())
            return selected;

        applied.add ("program = " + instance.getProgramName (instance.getCurrentProgram()));
    }

    for (const auto& [id, text] : options.parameterSettings)
    {
        auto* parameter = findParameterById (instance, plugin.description, id);

        if (parameter == nullptr)
            return juce::Result::fail ("unknown parameter \"" + id + "\": the plug-in has no parameter with that ID");

        setParameterFromText (*parameter, text);
        applied.add (id + " = " + describeValue (*parameter));
    }

    return juce::Result::ok();
}

} // namespace brannoval::host
