#pragma once

#include "tests/support/ProcessorHarness.h"

namespace brannoval::test
{

/** Whether arithmetic on this thread flushes subnormal numbers to zero. */
bool threadFlushesSubnormals();

/** Runs two identically set harnesses through loud noise and seconds of silence, then feeds one
    silence and the other noise at subnormal level. Expects the silence to come out as zeros or
    normal numbers, and both harnesses to give identical output at the end: processing reads a
    subnormal input as zero, so no stage's memory can fall into the slow subnormal range. */
void expectSubnormalsFlushedAfterLoudMaterial (ProcessorHarness& fedSilence, ProcessorHarness& fedSubnormals);

} // namespace brannoval::test
