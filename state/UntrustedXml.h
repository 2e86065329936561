#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace brannoval::state
{

/** Parses XML that came from outside (a host, a file). Text that declares a DTD or entities, or
    nests elements deeper than any state or preset does, is refused before the parser sees it:
    the framework's parser expands entities without limit, reads external ones from any path, and
    recurses once per level of nesting. Returns null when the text is refused or is not XML. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** The state element inside a host state block (magic "VC2!", little-endian length, UTF-8 XML, a zero
    byte), or null when the block is too short, of another kind, or holds no usable XML. */
std::unique_ptr<juce::XmlElement> xmlFromHostBlock (const void* data, int sizeInBytes);

} // namespace brannoval::state
