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

/** Compares a render with the stored one of that name in the given folder, or writes it there
    instead when BRANNOVAL_REGENERATE_GOLDEN is set. */
void checkAgainstGolden (const juce::File& folder, const juce::String& name, const Channels& rendered, GoldenComparison comparison);

} // namespace brannoval::test
