#include "tools/lv2/Lv2Description.h"

#include "engine/dsp/NumberText.h"
#include "engine/processor/ParameterIds.h"
#include "engine/processor/ValueTexts.h"

namespace brannoval::lv2
{

namespace
{
    juce::String quoted (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    juce::String number (float value)
    {
        return numberText::serialised (static_cast<double> (value));
    }

    // The labels LV2 has a unit for; hosts print the unit beside the value.
    juce::String unitFor (const juce::String& label)
    {
        if (label == "dB")
            return "units:db";

        if (label == "%")
            return "units:pc";

        return {};
    }

    // A position over a value table has no unit label, no step and a range of 0..N for N + 1 entries;
    // its whole positions are the entries.
    bool isTablePosition (const juce::AudioParameterFloat& parameter)
    {
        const auto& range = parameter.getNormalisableRange();
        return parameter.getLabel().isEmpty() && range.start == 0.0f && range.interval == 0.0f && range.end >= 2.0f && range.end == std::floor (range.end);
    }

    // The values a host may list by name: a table's entries, and the ratios the faceplate prints.
    std::vector<float> namedValues (const juce::AudioParameterFloat& parameter)
    {
        if (parameter.paramID == idOf (Param::compressorRatio))
            return toVector (tables::compressorRatios);

        std::vector<float> positions;

        if (isTablePosition (parameter))
            for (auto position = 0.0f; position <= parameter.getNormalisableRange().end; position += 1.0f)
                positions.push_back (position);

        return positions;
    }

    juce::String scalePoints (const juce::AudioParameterFloat& parameter, const std::vector<float>& values)
    {
        const juce::AudioProcessorParameter& printer = parameter;
        juce::StringArray points;

        for (const auto value : values)
            points.add ("[\n\t\trdfs:label " + quoted (printer.getText (parameter.convertTo0to1 (value), 0)) + " ;\n\t\trdf:value " + number (value) + "\n\t]");

        return "\tlv2:scalePoint " + points.joinIntoString (" , ");
    }

    juce::String describeParameter (const juce::AudioParameterFloat& parameter, const juce::String& pluginUri)
    {
        juce::StringArray statements;
        const auto unit = unitFor (parameter.getLabel());

        if (unit.isNotEmpty())
            statements.add ("\tunits:unit " + unit);

        if (const auto values = namedValues (parameter); ! values.empty())
            statements.add (scalePoints (parameter, values));

        if (statements.isEmpty())
            return {};

        return "<" + pluginUri + ":" + parameter.paramID + ">\n" + statements.joinIntoString (" ;\n") + " .\n\n";
    }

    // Appends "<subject> rdfs:seeAlso <file> ." for each subject that does not name the file yet.
    juce::String withSeeAlso (const juce::String& manifest, const juce::StringArray& subjects, const juce::String& fileName)
    {
        juce::StringArray listings;

        for (const auto& subject : subjects)
            if (const auto listing = "<" + subject + "> rdfs:seeAlso <" + fileName + "> ."; ! manifest.contains (listing))
                listings.add (listing);

        if (listings.isEmpty())
            return manifest;

        return manifest.trimEnd() + "\n\n" + listings.joinIntoString ("\n") + "\n";
    }
} // namespace

juce::String describe (const juce::AudioProcessor& processor, const juce::String& pluginUri)
{
    juce::String text ("@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                       "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                       "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                       "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                       "\n");

    // A compressor (a dynamics plug-in) and an EQ, so that hosts list it with both.
    text << "<" << pluginUri << ">\n"
         << "\ta lv2:CompressorPlugin , lv2:EQPlugin .\n\n";

    // JUCE describes the switches and the choice with their named values already.
    for (const auto* parameter : processor.getParameters())
        if (const auto* floatParameter = dynamic_cast<const juce::AudioParameterFloat*> (parameter))
            text << describeParameter (*floatParameter, pluginUri);

    return text;
}

juce::String withDescriptionListed (const juce::String& manifest, const juce::String& pluginUri)
{
    return withSeeAlso (manifest, { pluginUri }, descriptionFileName);
}

juce::StringArray presetUris (const juce::String& manifest)
{
    juce::StringArray lines, presets;
    lines.addLines (manifest);

    // JUCE writes each preset as its URI on a line of its own, then its type.
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i + 1] == "\ta pset:Preset ;" && lines[i].startsWith ("<") && lines[i].endsWith (">"))
            presets.add (lines[i].substring (1, lines[i].length() - 1));

    return presets;
}

juce::String describePresets (const juce::StringArray& presets, const juce::String& productName)
{
    juce::String text ("@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n");

    for (const auto& preset : presets)
        text << "\n<" << preset << ">\n"
             << "\trdfs:comment " << quoted ("Factory preset of " + productName) << " .\n";

    return text;
}

juce::String withPresetsListed (const juce::String& manifest, const juce::StringArray& presets)
{
    return withSeeAlso (manifest, presets, presetsFileName);
}

juce::String withoutEmptyMailbox (const juce::String& dspDescription)
{
    juce::StringArray lines;
    lines.addLines (dspDescription);
    lines.removeString ("\t\tfoaf:mbox <> ;");
    return lines.joinIntoString ("\n") + "\n";
}

} // namespace brannoval::lv2
