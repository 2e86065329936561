#pragma once

#include <cstddef>
#include <vector>

namespace brannoval::test
{

/** The largest sample-to-sample step of a sine that may glide in level and phase, as a multiple of
    the largest step the sine itself can take at its local amplitude; from sample `from` on. A click
    shows as a ratio above 1. */
float worstStepRatio (const std::vector<float>& samples, size_t from, double frequencyHz, double sampleRate);

} // namespace brannoval::test
