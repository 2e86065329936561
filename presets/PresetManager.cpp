/*
 * Keeps track of which preset an instance has loaded and tells whether its parameters have moved
 * since. Factory loads send parameter changes to the host and then pass through loaded(), which
 * records the preset's identity together with a snapshot of the values. isModified() later
 * compares the live values with that snapshot, position by position. Stepping finds the current
 * preset in a freshly built list and moves on from there until a load succeeds. The current-preset
 * fields and the excluded ids are read under one lock, since they can be asked for while a load
 * replaces them.
 */
#include "presets/PresetManager.h"

#include "engine/processor/ParameterIds.h"

#include "presets/NameCase.h"
#include "presets/PresetFolder.h"
#include "state/UserFolders.h"

#include <cmath>

namespace brannoval::presets
{
namespace
{
    const juce::String bypassId { idOf (Param::masterBypass) };
    constexpr float modifiedTolerance = 1.0e-4f;
    // A load skips a parameter that is already this close to its target, which spares the host a
    // gesture that changes nothing.
    constexpr float unchangedTolerance = 1.0e-7f;
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterState, int stateVersion,
                              state::Migration migration, juce::String product, juce::StringArray siblings,
                              std::vector<FactoryPreset> factoryTable) :
    apvts (parameterState),
    version (stateVersion),
    migrate (std::move (migration)),
    productName (std::move (product)),
    siblingProducts (std::move (siblings)),
    factories (std::move (factoryTable))
{
    // If the product stayed among its own siblings, its files would be listed twice: under "User"
    // and under its own name.
    siblingProducts.removeString (productName, false);
}

std::vector<PresetManager::Entry> PresetManager::list() const
{
    std::vector<Entry> entries;

    for (size_t i = 0; i < factories.size(); ++i)
        entries.push_back ({ factories[i].name, static_cast<int> (i), {}, "Factory" });

    const auto addFilesOf = [&entries] (const juce::String& product, const juce::String& source)
    {
        // The shared pointer is kept in a local so that the vector outlives the loop, even if the
        // folder is read again meanwhile.
        const auto presets = presetFilesIn (folderFor (product));

        for (const auto& preset : *presets)
            entries.push_back ({ preset.name, -1, preset.file, source });
    };

    addFilesOf (productName, "User");

    for (const auto& sibling : siblingProducts)
        addFilesOf (sibling, sibling);

    return entries;
}

void PresetManager::loaded (const juce::String& name, int index, const juce::File& file)
{
    std::vector<float> values;

    for (auto* parameter : rangedParameters())
        values.push_back (parameter->getValue());

    // The values are gathered first and all four fields change under one lock, so a reader never
    // pairs a new name with an old snapshot.
    const juce::ScopedLock scope (lock);
    currentName = name;
    currentIndex = index;
    currentFile = file;
    loadedValues = std::move (values);
}

// Keeps the processor's parameter order, which ties each snapshot value to its parameter by
// position.
std::vector<juce::RangedAudioParameter*> PresetManager::rangedParameters() const
{
    std::vector<juce::RangedAudioParameter*> result;

    for (auto* parameter : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            result.push_back (ranged);

    return result;
}

juce::File PresetManager::folderFor (const juce::String& product)
{
    const juce::String maker { "Brannoval " };
    auto subFolder = product.fromFirstOccurrenceOf (maker, false, false);

    // A product called the maker prefix plus "Alpha" gets the folder "Alpha". A name without the
    // prefix is used whole, and so is the bare prefix, which would otherwise leave no folder name.
    if (! product.contains (maker) || subFolder.isEmpty())
        subFolder = product;

    const auto root = rootOverride() != juce::File() ? rootOverride() : userFolders::presets();
    return root.getChildFile (subFolder);
}

juce::File& PresetManager::rootOverride()
{
    static juce::File root;
    return root;
}

bool PresetManager::isModified() const
{
    const juce::ScopedLock scope (lock);

    if (currentName.isEmpty())
        return false;

    const auto parameters = rangedParameters();

    // The loop below indexes both vectors together, so a differing count must be settled first; it
    // counts as modified.
    if (parameters.size() != loadedValues.size())
        return true;

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& id = parameters[i]->paramID;

        // isExcluded takes the lock that is already held here, which works because
        // juce::CriticalSection is re-entrant.
        if (id == bypassId || isExcluded (id))
            continue;

        if (std::abs (parameters[i]->getValue() - loadedValues[i]) > modifiedTolerance)
            return true;
    }

    return false;
}

void PresetManager::loadFactory (int index)
{
    if (index < 0 || index >= static_cast<int> (factories.size()))
        return;

    // Defaults go first, so that a parameter the preset doesn't list cannot keep its value from
    // the preset before.
    for (auto* parameter : rangedParameters())
    {
        if (parameter->paramID == bypassId || isExcluded (parameter->paramID))
        {
            putSwitchOnItsStep (*parameter);
            continue;
        }

        const auto defaultValue = parameter->getDefaultValue();

        if (std::abs (parameter->getValue() - defaultValue) >= unchangedTolerance)
            sendGesture (*parameter, defaultValue);
    }

    const auto& preset = factories[static_cast<size_t> (index)];

    for (const auto& [id, value] : preset.values)
    {
        auto* parameter = apvts.getParameter (id);

        if (parameter == nullptr || id == bypassId || isExcluded (id))
            continue;

        // Factory tables hold values in the parameter's own range, while the host is sent 0 to 1.
        const auto normalised = parameter->convertTo0to1 (value);

        if (std::abs (parameter->getValue() - normalised) >= unchangedTolerance)
            sendGesture (*parameter, normalised);
    }

    // The snapshot must come after the last gesture, or the load itself would show up as a
    // modification.
    loaded (preset.name, index, {});
}

void PresetManager::step (int delta)
{
    const auto entries = list();
    const auto count = static_cast<int> (entries.size());

    if (count == 0)
        return;

    // Stays -1 when nothing is current or the current preset is no longer in the list.
    int position = -1;

    for (int i = 0; i < count; ++i)
    {
        const auto& entry = entries[static_cast<size_t> (i)];
        const juce::ScopedLock scope (lock);

        if (currentName.isEmpty())
            continue;

        const auto isCurrentFile = entry.index < 0 && currentIndex < 0 && entry.file == currentFile;
        const auto isCurrentFactory = entry.index >= 0 && entry.index == currentIndex;

        if (isCurrentFile || isCurrentFactory)
            position = i;
    }

    // The remainder of a negative number is negative in C++, hence the added count: with 5
    // entries, -1 becomes 4, and 5 becomes 0.
    const auto wrap = [count] (int p)
    { return ((p % count) + count) % count; };
    // With no known position, stepping back starts at the last entry and stepping forward at the
    // first.
    auto candidate = position < 0 ? (delta < 1 ? count - 1 : 0) : wrap (position + delta);

    // Each entry gets at most one try with a step of one, so a list of unreadable files ends the
    // loop without telling onChange. The continue below still advances the candidate.
    for (int attempt = 0; attempt < count; ++attempt, candidate = wrap (candidate + delta))
    {
        const auto& entry = entries[static_cast<size_t> (candidate)];

        if (entry.index >= 0)
            loadFactory (entry.index);
        else if (! loadFile (entry.file))
            continue;

        if (onChange != nullptr)
            onChange();

        return;
    }
}

juce::File PresetManager::currentUserFile() const
{
    const juce::ScopedLock scope (lock);

    // A sibling's preset, or a file deleted since it was loaded, fails these tests and gives an
    // empty file.
    if (currentIndex < 0 && currentFile.isAChildOf (folderFor (productName)) && currentFile.existsAsFile())
        return currentFile;

    return {};
}

std::vector<juce::File> PresetManager::userFilesNamedAlike (const juce::String& name) const
{
    std::vector<juce::File> files;
    const auto key = upperCaseName (name);

    const auto presets = presetFilesIn (folderFor (productName));

    for (const auto& preset : *presets)
        if (upperCaseName (preset.name) == key)
            files.push_back (preset.file);

    return files;
}

bool PresetManager::isExcluded (const juce::String& parameterId) const
{
    const juce::ScopedLock scope (lock);
    return excludedIds.contains (parameterId);
}

bool PresetManager::isFactoryName (const juce::String& name) const
{
    // The former name is compared only when there is one; otherwise an empty name would match any
    // preset without a former name.
    for (const auto& preset : factories)
        if (name == preset.name || (preset.formerName.isNotEmpty() && name == preset.formerName))
            return true;

    return false;
}

// Parameters of other types are left alone. A switch held at 0.3 reads as off and is sent 0, and
// one at 0.7 is sent 1.
void PresetManager::putSwitchOnItsStep (juce::RangedAudioParameter& parameter)
{
    // A host may leave a switch between off and on; kept as it is, the host would read back a value
    // that no save holds.
    if (auto* onOff = dynamic_cast<juce::AudioParameterBool*> (&parameter))
        if (const auto step = onOff->get() ? 1.0f : 0.0f; parameter.getValue() != step)
            sendGesture (parameter, step);
}

void PresetManager::sendGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // The begin and end calls must enclose the change, so that the host can treat it as one
    // complete edit.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

} // namespace brannoval::presets
