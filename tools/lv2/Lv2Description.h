#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What the LV2 bundle says beyond JUCE's generated description: the plug-in's classes, the units
    of the parameters that have one and the named values of the table parameters, all read from the
    live processor's parameters; and a file of the bundle's own for its factory presets. */
namespace brannoval::lv2
{

/** The file beside JUCE's own, which the manifest names. */
inline constexpr const char* descriptionFileName = "description.ttl";

/** The file the manifest names for every factory preset, which marks the presets as the bundle's own. */
inline constexpr const char* presetsFileName = "presets.ttl";

/** The Turtle text of the extra description for the plug-in with this URI. */
juce::String describe (const juce::AudioProcessor& processor, const juce::String& pluginUri);

/** The manifest with the extra description named as more data on the plug-in (once). */
juce::String withDescriptionListed (const juce::String& manifest, const juce::String& pluginUri);

/** The URIs of the presets JUCE's manifest lists, in its order. */
juce::StringArray presetUris (const juce::String& manifest);

/** The Turtle text of the presets' own file: a comment on each preset, which hosts show. */
juce::String describePresets (const juce::StringArray& presets, const juce::String& productName);

/** The manifest with the presets' own file named as more data on each preset (once). */
juce::String withPresetsListed (const juce::String& manifest, const juce::StringArray& presets);

/** JUCE's dsp.ttl without the maintainer's e-mail it writes empty, which hosts read as the file itself. */
juce::String withoutEmptyMailbox (const juce::String& dspDescription);

} // namespace brannoval::lv2
