set(BRANNOVAL_PRESETS_SOURCES
    presets/FactoryPresets.cpp
    presets/PresetBar.cpp
    presets/PresetManager.cpp
    presets/UserPresetFiles.cpp)
