#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace brannoval::presets
{

/** One preset file of a folder: its name as the list shows it (the file name without its extension). */
struct PresetFile
{
    juce::String name;
    juce::File file;
};

/** The preset files directly inside a folder, in list order: ignoring letter case, and names that
    differ only in case in a fixed order. A file whose name is not UTF-8 is left out, as it could be
    neither shown nor named by a saved state. The folder is read again only when it has changed
    since it was last read, which its modification time tells; the readings are shared by every
    instance in the process, and any thread may ask. A missing folder holds no files. */
std::shared_ptr<const std::vector<PresetFile>> presetFilesIn (const juce::File& folder);

} // namespace brannoval::presets
