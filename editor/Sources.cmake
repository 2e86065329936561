set(BRANNOVAL_EDITOR_SOURCES
    editor/FaceplateLayout.cpp
    editor/FaceplateResources.cpp
    editor/FaceplateWidgets.cpp
    editor/GainReductionMeter.cpp
    editor/PluginEditor.cpp)
