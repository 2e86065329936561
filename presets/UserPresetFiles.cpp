#include "presets/PresetManager.h"

#include "engine/processor/ParameterIds.h"

#include "state/UntrustedFile.h"

#include <cmath>
#include <limits>

namespace brannoval::presets
{
namespace
{
    const juce::String bypassId { idOf (Param::masterBypass) };
    const juce::Identifier idAttribute { "id" };
    const juce::Identifier valueAttribute { "value" };
    const juce::String rootTag { "BrannovalPreset" };
    constexpr size_t maxNameBytes = 180;
    constexpr size_t maxPresetFileBytes = 256 * 1024;
    constexpr float unchangedTolerance = 1.0e-7f;
    constexpr double rangeTolerance = 0.001;

    void setEveryChildWithId (juce::XmlElement& element, const juce::String& id, const juce::String& value)
    {
        bool found = false;

        for (auto* child : element.getChildIterator())
        {
            if (child->getStringAttribute (idAttribute) == id)
            {
                child->setAttribute (valueAttribute, value);
                found = true;
            }
        }

        if (! found)
        {
            auto* child = element.createNewChildElement ("PARAM");
            child->setAttribute (idAttribute, id);
            child->setAttribute (valueAttribute, value);
        }
    }

    void removeEveryChildWithId (juce::XmlElement& element, const juce::String& id)
    {
        for (auto* child = element.getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();

            if (child->getStringAttribute (idAttribute) == id)
                element.removeChildElement (child, true);

            child = next;
        }
    }

    juce::String currentValueText (const juce::RangedAudioParameter& parameter)
    {
        return state::serialiseDouble (static_cast<double> (parameter.convertFrom0to1 (parameter.getValue())));
    }
} // namespace

juce::String PresetManager::legalName (const juce::String& name)
{
    auto result = juce::File::createLegalFileName (name.trim());
    result = result.trimCharactersAtStart (". ").trim();

    while (result.getNumBytesAsUTF8() > maxNameBytes)
        result = result.dropLastCharacters (1).trimEnd();

    return result;
}

juce::Result PresetManager::save (const juce::String& name)
{
    const auto cleaned = legalName (name);

    if (cleaned.isEmpty())
        return juce::Result::fail ("Please give the preset a name.");

    // A saved project names its preset; a user file under a factory name would come back as that
    // factory preset.
    if (isFactoryName (cleaned))
        return juce::Result::fail ("\"" + cleaned + "\" is the name of a factory preset. Please choose another name.");

    const auto folder = folderFor (productName);

    if (! folder.createDirectory())
        return juce::Result::fail ("Couldn't create " + folder.getFullPathName());

    return write (folder.getChildFile (cleaned + fileExtension));
}

juce::Result PresetManager::saveOver (const juce::File& file)
{
    return write (file);
}

juce::Result PresetManager::write (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    juce::XmlElement root (rootTag);
    root.setAttribute ("product", productName);
    root.setAttribute ("name", name);

    auto stateElement = state::toXml (apvts, version);
    removeEveryChildWithId (*stateElement, bypassId);
    root.addChildElement (stateElement.release());

    const auto failure = juce::Result::fail ("Couldn't save " + file.getFullPathName() + ". The folder may be read-only.");

    // Written beside the target under a name the list ignores, then renamed over it, so a failed or
    // interrupted save never leaves a half-written preset.
    const auto folder = file.getParentDirectory();
    juce::TemporaryFile temporary (file, folder.getNonexistentChildFile ("." + name, ".saving", false));

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return failure;

        root.writeTo (out);
        out.flush();

        // A full disk can take part of a write without an error: the size tells.
        if (out.getStatus().failed() || temporary.getFile().getSize() != out.getPosition())
            return failure;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return failure;

    loaded (name, -1, file);

    if (onChange != nullptr)
        onChange();

    return juce::Result::ok();
}

bool PresetManager::loadFile (const juce::File& file)
{
    const auto root = state::readUntrustedXml (file, maxPresetFileBytes);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (rootTag))
        return false;

    const juce::XmlElement* stateElement = nullptr;
    const auto type = state::stateType (apvts).toString();

    for (auto* child : root->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (type))
        {
            stateElement = child;
            break;
        }
    }

    if (stateElement == nullptr)
        return false;

    juce::XmlElement copy (*stateElement);
    const auto product = root->getStringAttribute ("product");

    if (product == productName)
        applyOwnState (copy);
    else if (siblingProducts.contains (product))
        applySiblingState (copy);
    else
        return false;

    // The file name, not the stored "name", which a copy or a rename leaves stale.
    loaded (file.getFileNameWithoutExtension(), -1, file);
    return true;
}

void PresetManager::applyOwnState (juce::XmlElement& stateElement)
{
    if (auto* bypass = apvts.getParameter (bypassId))
        setEveryChildWithId (stateElement, bypassId, currentValueText (*bypass));

    juce::StringArray excluded;
    {
        const juce::ScopedLock scope (lock);
        excluded = excludedIds;
    }

    for (const auto& id : excluded)
        if (auto* parameter = apvts.getParameter (id))
            setEveryChildWithId (stateElement, id, currentValueText (*parameter));

    state::loadXml (apvts, version, migrate, stateElement);

    for (auto* parameter : rangedParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void PresetManager::applySiblingState (juce::XmlElement& stateElement)
{
    for (auto stored = std::max (state::storedVersion (stateElement), 0); stored < version; ++stored)
        migrate (stateElement, stored);

    for (auto* child : stateElement.getChildIterator())
    {
        const auto id = child->getStringAttribute (idAttribute);
        auto* parameter = apvts.getParameter (id);

        if (parameter == nullptr || id == bypassId || isExcluded (id))
            continue;

        const auto value = child->hasAttribute (valueAttribute.toString())
                               ? child->getStringAttribute (valueAttribute).getDoubleValue()
                               : std::numeric_limits<double>::quiet_NaN();
        const auto& range = parameter->getNormalisableRange();

        if (! std::isfinite (value) || value < static_cast<double> (range.start) - rangeTolerance || value > static_cast<double> (range.end) + rangeTolerance)
            continue;

        const auto normalised = parameter->convertTo0to1 (static_cast<float> (value));

        if (std::abs (parameter->getValue() - normalised) >= unchangedTolerance)
            sendGesture (*parameter, normalised);
    }
}

} // namespace brannoval::presets
