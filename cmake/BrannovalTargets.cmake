# Build helpers shared by the plug-in, the tests, the benchmark and the tools.

set(BRANNOVAL_LV2_URI "https://brannoval.com/plugins/channel-strip")

# The framework headers nearly every file of ours includes.
set(BRANNOVAL_PRECOMPILED_HEADERS
    <juce_audio_processors/juce_audio_processors.h>
    <juce_dsp/juce_dsp.h>)

set(BRANNOVAL_OWN_WARNINGS
    -Wall -Wextra -Werror -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Woverloaded-virtual -Wreorder -Wunused -Wno-missing-field-initializers)

# Our own sources get strict warnings as errors; JUCE's module sources in the same target do not.
function(brannoval_own_code_warnings)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${BRANNOVAL_OWN_WARNINGS}")
endfunction()

# Executables that use the plug-in's shared code: they link the one library in which JUCE is
# compiled, and see it with the same module configuration.
function(brannoval_use_shared_code target)
    target_link_libraries(${target} PRIVATE BrannovalChannelStrip)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:BrannovalChannelStrip,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:BrannovalChannelStrip,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE ${BRANNOVAL_OWN_WARNINGS})
endfunction()

# Executables share one precompiled header: the first one asked for builds it, the rest reuse it
# (their compile settings are the same, which reuse requires).
function(brannoval_share_precompiled_headers target)
    get_property(owner GLOBAL PROPERTY BRANNOVAL_PRECOMPILED_HEADER_OWNER)

    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        target_precompile_headers(${target} PRIVATE ${BRANNOVAL_PRECOMPILED_HEADERS} <gtest/gtest.h>)
        set_property(GLOBAL PROPERTY BRANNOVAL_PRECOMPILED_HEADER_OWNER ${target})
    endif()
endfunction()
