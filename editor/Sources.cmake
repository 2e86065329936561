set(BRANNOVAL_EDITOR_SOURCES
    editor/ChromeSwitch.cpp
    editor/DynamicBand.cpp
    editor/FaceplateHelp.cpp
    editor/FaceplateKnob.cpp
    editor/FaceplateLayout.cpp
    editor/FaceplateResources.cpp
    editor/FaceplateWidgets.cpp
    editor/FrameTicker.cpp
    editor/GainReductionMeter.cpp
    editor/HoverTip.cpp
    editor/InButton.cpp
    editor/KnobPainting.cpp
    editor/KnobValuePopup.cpp
    editor/LiveModifiers.cpp
    editor/MeterSourceButton.cpp
    editor/PixelCache.cpp
    editor/PluginEditor.cpp
    editor/ReductionRing.cpp
    editor/UpdateCheck.cpp
    editor/UpdateCheckFetch.cpp
    editor/UpdateNotice.cpp
    editor/WindowSize.cpp)

# Reads the window system through the framework's X11 connection: it needs the module header with the
# X headers, which the shared precompiled header leaves out.
set_source_files_properties(editor/LiveModifiers.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
