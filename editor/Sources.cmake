set(BRANNOVAL_EDITOR_SOURCES
    editor/ChromeSwitch.cpp
    editor/FaceplateLayout.cpp
    editor/FaceplateResources.cpp
    editor/FaceplateWidgets.cpp
    editor/GainReductionMeter.cpp
    editor/InButton.cpp
    editor/PluginEditor.cpp)
