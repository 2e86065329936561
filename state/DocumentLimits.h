#pragma once

#include <cstddef>

/** What a state or preset text read from outside may hold. The reader refuses a text beyond any of
    these before parsing it, and what a load keeps is bounded so that every save stays within them. */
namespace brannoval::state::limits
{

// States are two levels deep and preset files three; anything far deeper is not ours.
constexpr int maxNestingDepth = 32;

// A state or preset holds about a hundred attributes. The framework interns every attribute name in
// a sorted array and finds an element's attributes by walking a list, so tens of thousands of them
// take seconds; refusing them before parsing keeps every later step fast.
constexpr int maxAttributes = 4096;

// Likewise for elements: each becomes a child that every later load and save walks.
constexpr int maxMarkup = 8192;

// A state is a few kilobytes; the limit leaves room for what later versions add.
constexpr int maxHostStateTextBytes = 1024 * 1024;

constexpr size_t maxPresetFileBytes = 256 * 1024;

} // namespace brannoval::state::limits
