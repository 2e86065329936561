/*
 * Saves user presets as XML files and loads them back into the parameters. Saving cleans the name,
 * writes the current state without the master bypass, and only after a successful write removes
 * files named alike and marks the preset current. Loading chooses by the product the file names:
 * this product's preset replaces the whole state through state::loadXml, while a sibling product's
 * changes just the parameters this one also has, each by its own gesture. On both paths the bypass
 * and the excluded parameters take no value from the file.
 */
#include "presets/PresetManager.h"

#include "engine/processor/ParameterIds.h"

#include "state/AtomicFileWrite.h"
#include "state/DocumentLimits.h"
#include "state/FiniteNumber.h"
#include "state/UntrustedFile.h"

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace brannoval::presets
{
namespace
{
    const juce::String bypassId { idOf (Param::masterBypass) };
    const juce::Identifier idAttribute { "id" };
    const juce::Identifier valueAttribute { "value" };
    const juce::String rootTag { "BrannovalPreset" };
    constexpr size_t maxNameBytes = 180;
    constexpr float unchangedTolerance = 1.0e-7f;
    constexpr double rangeTolerance = 0.001;

    // Every match is changed, not just the first, because a file may repeat an id and loadXml
    // later keeps the last child that has it.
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
            // Fetched first, since removing the child also deletes it, and its link to the next
            // one with it.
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

    // Measured in bytes but cut by whole characters, so a multi-byte character is never split: 100
    // characters of three bytes each, 300 bytes, shrink to 60 characters, which make 180.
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

    // The atomic write creates its temporary file beside the target, so the folder has to exist
    // first.
    if (! folder.createDirectory())
        return juce::Result::fail ("Couldn't create " + folder.getFullPathName());

    // The bar shows names in upper case: a preset whose name differs only in letter case is replaced.
    const auto file = folder.getChildFile (cleaned + fileExtension);
    // Identities are read before the write renames a new file into place. Where the file system
    // ignores letter case, saving "Bass" over "bass" puts a new inode under the old path, so the
    // later comparison fails and the new file survives.
    const auto replaced = othersNamedAlike (file);
    const auto written = write (file);

    if (written.failed())
        return written;

    removeUnlessReplaced (replaced);
    madeCurrent (file);
    return written;
}

// Takes the file as given, without save's name checks or its removal of files named alike. A
// failed write leaves the current preset as it was.
juce::Result PresetManager::saveOver (const juce::File& file)
{
    const auto written = write (file);

    if (written.wasOk())
        madeCurrent (file);

    return written;
}

juce::Result PresetManager::write (const juce::File& file)
{
    juce::XmlElement root (rootTag);
    root.setAttribute ("product", productName);
    root.setAttribute ("name", file.getFileNameWithoutExtension());

    auto stateElement = state::toXml (apvts, version);
    // The document carries no bypass value; applyOwnState fills in the one in force at the time of
    // loading.
    removeEveryChildWithId (*stateElement, bypassId);
    root.addChildElement (stateElement.release());

    juce::MemoryOutputStream document;
    root.writeTo (document);

    // Another instance may save the same name at the same moment: each write is whole or not at all.
    const auto replaced = state::replaceFileAtomically (file, document.getData(), document.getDataSize());

    if (replaced.failed())
        return juce::Result::fail ("Couldn't save " + file.getFullPathName() + ": " + replaced.getErrorMessage() + ".");

    return replaced;
}

std::vector<PresetManager::FileOnDisk> PresetManager::othersNamedAlike (const juce::File& file) const
{
    std::vector<FileOnDisk> others;

    for (const auto& other : userFilesNamedAlike (file.getFileNameWithoutExtension()))
        if (other.getFullPathName() != file.getFullPathName())
            if (const auto identity = FileOnDisk::identityOf (other))
                others.push_back (*identity);

    return others;
}

void PresetManager::removeUnlessReplaced (const std::vector<FileOnDisk>& files)
{
    // A file another instance saved meanwhile, or the one just saved where the file system ignores
    // letter case, is not the file that stood there before: it stays.
    for (const auto& before : files)
        if (FileOnDisk::identityOf (before.file) == before)
            ::unlink (before.file.getFullPathName().toRawUTF8());
}

std::optional<PresetManager::FileOnDisk> PresetManager::FileOnDisk::identityOf (const juce::File& file)
{
    struct stat info
    {
    };

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    return FileOnDisk { file, static_cast<unsigned long long> (info.st_dev), static_cast<unsigned long long> (info.st_ino) };
}

bool PresetManager::FileOnDisk::operator== (const FileOnDisk& other) const
{
    // An inode number is unique only within its device, so both must match; the path plays no
    // part.
    return device == other.device && inode == other.inode;
}

void PresetManager::madeCurrent (const juce::File& file)
{
    loaded (file.getFileNameWithoutExtension(), -1, file);

    if (onChange != nullptr)
        onChange();
}

bool PresetManager::loadFile (const juce::File& file)
{
    const auto root = state::readUntrustedXml (file, state::limits::maxPresetFileBytes);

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

    // A product that is neither this one nor a sibling is refused here, before any parameter has
    // been touched.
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
    // Removing the child would not keep the bypass, since loadXml gives a parameter without one
    // its default. The current value is written in instead.
    if (auto* bypass = apvts.getParameter (bypassId))
        setEveryChildWithId (stateElement, bypassId, currentValueText (*bypass));

    // Copied under the lock, so that the lock is not held while the state is replaced and
    // listeners are called.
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

// Parameters the file lacks keep their values here, whereas applyOwnState lets loadXml set them to
// their defaults.
void PresetManager::applySiblingState (juce::XmlElement& stateElement)
{
    // Each step lifts the state by one version: stored 1 and version 3 run steps 1 and 2. A
    // negative stored version starts at 0.
    for (auto stored = std::max (state::storedVersion (stateElement), 0); stored < version; ++stored)
        migrate (stateElement, stored);

    for (auto* child : stateElement.getChildIterator())
    {
        const auto id = child->getStringAttribute (idAttribute);
        auto* parameter = apvts.getParameter (id);

        if (parameter == nullptr || id == bypassId || isExcluded (id))
            continue;

        const auto value = state::finiteNumber (child->getStringAttribute (valueAttribute));
        const auto& range = parameter->getNormalisableRange();

        // A value outside the range is skipped, not clamped: with a range of 0 to 1, 1.0005 is
        // accepted and 1.01 leaves the parameter alone.
        if (! value.has_value() || *value < static_cast<double> (range.start) - rangeTolerance || *value > static_cast<double> (range.end) + rangeTolerance)
            continue;

        const auto normalised = parameter->convertTo0to1 (static_cast<float> (*value));

        if (std::abs (parameter->getValue() - normalised) >= unchangedTolerance)
            sendGesture (*parameter, normalised);
    }
}

} // namespace brannoval::presets
