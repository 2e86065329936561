set(BRANNOVAL_EDITOR_SOURCES
    editor/FaceplateLayout.cpp
    editor/FaceplateResources.cpp
    editor/FaceplateWidgets.cpp
    editor/PluginEditor.cpp)
