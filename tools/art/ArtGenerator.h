#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Draws the whole faceplate art and writes its layout: the thirteen generated resource files. */
namespace artGenerator
{
struct GeneratedFile
{
    juce::String fileName;
    juce::MemoryBlock bytes;
};

/** Every generated file in resource-table order, drawn with the typeface made from `typefaceBytes`. */
std::vector<GeneratedFile> generate (const void* typefaceBytes, size_t typefaceSize);
} // namespace artGenerator
