#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace brannoval::state
{

/** Replaces a file's content so that a reader at any moment finds either the old file or the new one
    whole, also while other writers, in this process or another, replace the same file: the bytes go
    to a temporary file of this call's own, created exclusively beside the target, written, flushed
    to the disk and then renamed over the target. On failure the temporary is removed, the target is
    left as it was and the result holds the system's reason ("No space left on device"). The target's
    folder must exist. */
juce::Result replaceFileAtomically (const juce::File& target, const void* data, size_t size);

} // namespace brannoval::state
