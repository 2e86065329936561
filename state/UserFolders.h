#pragma once

#include <juce_core/juce_core.h>

/** Where the maker's products keep their per-user files. On macOS they live under
    ~/Library/Application Support; elsewhere they follow the XDG base directories (presets as data,
    settings as configuration, the update-check result as cache). The folders are not created here. */
namespace brannoval::userFolders
{

/** The maker's preset root, one sub-folder per product: .../Brannoval DSP/Presets. */
juce::File presets();

/** The maker's settings folder, holding Settings.xml: .../Brannoval DSP. */
juce::File settings();

/** The folder of the update-check cache: .../Brannoval Audio. */
juce::File updateCheckCache();

} // namespace brannoval::userFolders
