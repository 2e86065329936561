set(BRANNOVAL_PRESETS_SOURCES
    presets/FactoryPresets.cpp
    presets/HelpText.cpp
    presets/PresetBar.cpp
    presets/PresetManager.cpp
    presets/TipsPanel.cpp
    presets/UserPresetFiles.cpp)
