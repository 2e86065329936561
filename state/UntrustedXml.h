#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace brannoval::state
{

/** Parses XML that came from outside (a host, a file). Text that declares a DTD or entities, nests
    elements deeper than any state or preset does, or holds a processing instruction after the
    declaration is refused before the parser sees it: the framework's parser expands entities
    without limit, reads external ones from any path, recurses once per level of nesting, and loops
    for ever on a processing instruction followed by text. A document that repeats an attribute is
    refused after parsing. Returns null when the text is refused or is not XML. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** The state element inside a host state block (magic "VC2!", little-endian length, UTF-8 XML, a zero
    byte), or null when the block is too short, of another kind, or holds no usable XML. */
std::unique_ptr<juce::XmlElement> xmlFromHostBlock (const void* data, int sizeInBytes);

} // namespace brannoval::state
