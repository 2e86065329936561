#pragma once

#include "presets/FactoryPreset.h"
#include "state/StateXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brannoval::presets
{

/** The preset model of one instance: which preset is current and whether it was changed since, the
    list of factory and user presets, factory loads as host gestures, stepping, and user preset files.
    The current-preset fields and the snapshot are guarded by `lock`; parameters are read and changed
    outside it. */
class PresetManager
{
public:
    /** One row of the preset list. */
    struct Entry
    {
        juce::String name;
        /** Factory index, or -1 for a file. */
        int index = -1;
        juce::File file;
        /** "Factory", "User", or the sibling product's name. */
        juce::String source;
    };

    static constexpr const char* fileExtension = ".brannoval-preset";
    /** The longest name in bytes of UTF-8 that a preset file can have: a file name holds 255 bytes. */
    static constexpr size_t maxFileNameBytes = 255 - std::char_traits<char>::length (fileExtension);

    PresetManager (juce::AudioProcessorValueTreeState& parameterState, int stateVersion, state::Migration migration,
                   juce::String product, juce::StringArray siblings, std::vector<FactoryPreset> factoryTable);

    /** Factory presets, then this product's preset files, then each sibling's; a folder is read again
        only when it has changed. */
    std::vector<Entry> list() const;

    /** Makes a preset current and takes the snapshot of every parameter's normalised value. */
    void loaded (const juce::String& name, int index, const juce::File& file);

    std::vector<juce::RangedAudioParameter*> rangedParameters() const;

    /** The user preset folder of a product (not created here). */
    static juce::File folderFor (const juce::String& product);

    /** A preset root used instead of the user's own when not empty. */
    static juce::File& rootOverride();

    /** True when a parameter other than the bypass moved by more than 1e-4 (normalised) since the
        current preset was loaded or saved. */
    bool isModified() const;

    /** Resets every parameter but the bypass to its default and applies the factory preset's values,
        each change sent to the host as a gesture. An index out of range is ignored. */
    void loadFactory (int index);

    /** Loads the previous (-1) or next (+1) preset of the list, passing over files that cannot be
        read, and then tells `onChange`. */
    void step (int delta);

    /** The current preset's file while it is a user preset inside this product's folder, else an
        empty file. */
    juce::File currentUserFile() const;

    /** The file-system-safe form of a name typed by the user; it may come back empty. */
    static juce::String legalName (const juce::String& name);

    /** This product's user preset files whose names equal a name but for letter case, which the bar
        does not show. */
    std::vector<juce::File> userFilesNamedAlike (const juce::String& name) const;

    /** Writes the current state as a user preset under the cleaned name and makes it current; a preset
        whose name differs from it only in letter case is replaced by it. */
    juce::Result save (const juce::String& name);

    /** Writes the current state over a user preset's own file, whatever its name, and makes it current:
        SAVE on the current user preset. */
    juce::Result saveOver (const juce::File& file);

    /** Applies a preset file of this product or of a sibling and makes it current; false when the
        file was refused, in which case nothing changed. */
    bool loadFile (const juce::File& file);

    std::function<void()> onChange;
    juce::AudioProcessorValueTreeState& apvts;
    const int version;
    const state::Migration migrate;
    const juce::String productName;
    juce::StringArray siblingProducts;
    const std::vector<FactoryPreset> factories;

    mutable juce::CriticalSection lock;
    juce::String currentName;
    int currentIndex = -1;
    juce::File currentFile;
    juce::StringArray excludedIds;
    std::vector<float> loadedValues;

private:
    /** A file as the file system knows it, whatever name leads to it. */
    struct FileOnDisk
    {
        juce::File file;
        unsigned long long device = 0, inode = 0;

        static std::optional<FileOnDisk> identityOf (const juce::File& file);
        /** The same file on the disk. */
        bool operator== (const FileOnDisk& other) const;
    };

    bool isExcluded (const juce::String& parameterId) const;
    bool isFactoryName (const juce::String& name) const;
    juce::Result write (const juce::File& file);
    /** This product's other preset files whose names equal the file's but for letter case. */
    std::vector<FileOnDisk> othersNamedAlike (const juce::File& file) const;
    static void removeUnlessReplaced (const std::vector<FileOnDisk>& files);
    void madeCurrent (const juce::File& file);
    void applyOwnState (juce::XmlElement& stateElement);
    void applySiblingState (juce::XmlElement& stateElement);
    /** A switch that a load leaves alone still goes to exactly off or on. */
    static void putSwitchOnItsStep (juce::RangedAudioParameter& parameter);
    static void sendGesture (juce::RangedAudioParameter& parameter, float normalisedValue);

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};

} // namespace brannoval::presets
