# The faceplate art, its layout and the typeface, compiled into the plug-in as the BinaryData table in
# this order. tools/art writes everything here but the typeface.
set(BRANNOVAL_RESOURCE_FILES
    ${CMAKE_CURRENT_LIST_DIR}/panel_bg.jpg
    ${CMAKE_CURRENT_LIST_DIR}/panel_lit.png
    ${CMAKE_CURRENT_LIST_DIR}/panel_alt.png
    ${CMAKE_CURRENT_LIST_DIR}/panel_lit_alt.png
    ${CMAKE_CURRENT_LIST_DIR}/cap_red.png
    ${CMAKE_CURRENT_LIST_DIR}/cap_dark.png
    ${CMAKE_CURRENT_LIST_DIR}/cap_blue.png
    ${CMAKE_CURRENT_LIST_DIR}/cap_knurl.png
    ${CMAKE_CURRENT_LIST_DIR}/cap_knurlBlue.png
    ${CMAKE_CURRENT_LIST_DIR}/cap_light.png
    ${CMAKE_CURRENT_LIST_DIR}/toggle_vertical.png
    ${CMAKE_CURRENT_LIST_DIR}/toggle_horizontal.png
    ${CMAKE_CURRENT_LIST_DIR}/layout.json
    ${CMAKE_CURRENT_LIST_DIR}/ArchivoNarrow-Bold.ttf)

juce_add_binary_data(BrannovalResources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${BRANNOVAL_RESOURCE_FILES})

# The plug-in formats are shared libraries.
set_target_properties(BrannovalResources PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

# juceaide's rule watches only the list of names: regenerate the table when a file itself changes.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_BrannovalResources/JuceLibraryCode/BinaryData1.cpp
    APPEND DEPENDS ${BRANNOVAL_RESOURCE_FILES})

target_link_libraries(BrannovalChannelStrip PUBLIC BrannovalResources)
