#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <optional>

namespace brannoval::state
{

/** The text of a file the plug-in reads from the user's folders (presets, settings, the update
    cache), or nothing when the file cannot be used: only a regular file no larger than `maxBytes`
    holding strict UTF-8 (a leading byte-order mark is skipped) is read. The file is opened without
    blocking and checked on the open descriptor, so a FIFO, a device or a link to one, also one
    swapped in after a listing, is refused rather than waited on or read for ever. */
std::optional<juce::String> readUntrustedText (const juce::File& file, size_t maxBytes);

/** The document element of such a file parsed as untrusted XML (no DTD, no entities), or null. */
std::unique_ptr<juce::XmlElement> readUntrustedXml (const juce::File& file, size_t maxBytes);

} // namespace brannoval::state
