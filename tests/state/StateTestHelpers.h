#pragma once

#include "engine/processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace brannoval::test
{

inline std::unique_ptr<DruskStripAudioProcessor> makeProcessor()
{
    return std::make_unique<DruskStripAudioProcessor>();
}

/** A parameter's value in its own units. */
inline float valueOf (DruskStripAudioProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

/** Sets a parameter in its own units, as a host would. */
inline void setValue (DruskStripAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Every parameter's value in its own units, by ID. */
inline std::map<juce::String, float> allValues (DruskStripAudioProcessor& processor)
{
    std::map<juce::String, float> values;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->paramID] = valueOf (processor, ranged->paramID);

    return values;
}

inline float defaultOf (DruskStripAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

/** A host state block around raw bytes, which need not be UTF-8 at all. */
inline juce::MemoryBlock hostBlockOfBytes (const std::string& bytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (bytes.size()) + 1);
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    out.flush();
    return block;
}

/** A host state block around the given XML text, as the product writes it. */
inline juce::MemoryBlock hostBlock (const juce::String& xmlText)
{
    return hostBlockOfBytes (xmlText.toStdString());
}

/** One parameter element of the state XML. */
inline juce::String param (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

inline void restore (DruskStripAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline void restoreXml (DruskStripAudioProcessor& processor, const juce::String& xmlText)
{
    restore (processor, hostBlock (xmlText));
}

inline juce::MemoryBlock saveState (DruskStripAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline juce::String currentName (DruskStripAudioProcessor& processor)
{
    const juce::ScopedLock scope (processor.presetManager.lock);
    return processor.presetManager.currentName;
}

inline int currentIndex (DruskStripAudioProcessor& processor)
{
    const juce::ScopedLock scope (processor.presetManager.lock);
    return processor.presetManager.currentIndex;
}

inline juce::File userPresetFolder()
{
    return presets::PresetManager::folderFor ("Brannoval Channel Strip");
}

/** The names of every entry in `folder`, sorted; hidden ones too, so that a temporary file a save left
    behind shows. */
inline juce::StringArray entriesOf (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

/** Starts each test with an empty user preset folder. */
class UserFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        userPresetFolder().deleteRecursively();
    }

    void TearDown() override
    {
        userPresetFolder().setReadOnly (false, true);
        userPresetFolder().deleteRecursively();
    }

    static juce::File writePresetFile (const juce::String& fileName, const juce::String& content)
    {
        userPresetFolder().createDirectory();
        auto file = userPresetFolder().getChildFile (fileName);
        file.replaceWithText (content);
        return file;
    }
};

/** Records what a host would see: gestures per parameter index and program-changed notices. */
class HostRecorder : public juce::AudioProcessorListener
{
public:
    explicit HostRecorder (juce::AudioProcessor& processorToWatch) :
        processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++gestures[index]; }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            ++programChangedNotices;
    }

    int totalGestures() const
    {
        int total = 0;

        for (const auto& [index, count] : gestures)
            total += count;

        return total;
    }

    std::map<int, int> gestures, changes;
    int programChangedNotices = 0;

private:
    juce::AudioProcessor& processor;
};

} // namespace brannoval::test
