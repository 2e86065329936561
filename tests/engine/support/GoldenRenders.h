#pragma once

#include "tests/support/ProcessorHarness.h"

namespace brannoval::test
{

/** How a render is held against its stored copy: sample by sample, or (for the magnetic model driven
    hard, whose output is ill-conditioned) by its short-time levels. */
enum class GoldenComparison
{
    samples,
    levels
};

/** A stored render and how far a new one may lie from it, from two measured figures: the
    `buildSpread`, the largest difference between the builds that must all match it (GCC and clang
    Release builds, the sanitized clang build, the engine's FMA and baseline builds), and the
    `storedOffset`, the largest difference of those builds from the stored render, which an earlier
    state of the code wrote (0 for one written by this state). A new render may lie the offset plus
    ten times the spread from the stored one. In samples, or in dB of 10 ms levels for a comparison
    by levels. */
struct GoldenRender
{
    const char* name;
    double storedOffset;
    double buildSpread;
};

/** Compares a render with the stored one of that name in the given folder, or writes it there
    instead when BRANNOVAL_REGENERATE_GOLDEN is set. */
void checkAgainstGolden (const juce::File& folder, const GoldenRender& golden, const Channels& rendered, GoldenComparison comparison);

} // namespace brannoval::test
