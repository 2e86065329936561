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

/** The largest and the RMS difference between two renders: of their samples, or of their 10 ms levels
    in dB for a comparison by levels. The largest catches a change at one place, the RMS a small one
    everywhere. */
struct RenderDifference
{
    double largest;
    double rms;
};

/** A stored render and how far a new one may lie from it, from two measured differences: the
    `buildSpread` between the builds that must all match it (GCC and clang Release builds, the
    sanitized clang build, the engine's FMA and baseline builds), and the `storedOffset` of those
    builds from the stored render, which an earlier state of the code wrote (0 for one written by this
    state). A new render may lie the offset plus ten times the spread from the stored one. */
struct GoldenRender
{
    const char* name;
    RenderDifference storedOffset;
    RenderDifference buildSpread;
};

/** Compares a render with the stored one of that name in the given folder, or writes it there
    instead when BRANNOVAL_REGENERATE_GOLDEN is set. */
void checkAgainstGolden (const juce::File& folder, const GoldenRender& golden, const Channels& rendered, GoldenComparison comparison);

} // namespace brannoval::test
