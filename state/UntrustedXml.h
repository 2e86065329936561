#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace brannoval::state
{

/** Parses XML that came from outside (a host, a file). Text that declares a DTD or entities, nests
    elements deeper than any state or preset does, or holds a processing instruction after the
    declaration is refused before the parser sees it: the framework's parser expands entities
    without limit, reads external ones from any path, recurses once per level of nesting, and loops
    for ever on a processing instruction followed by text. So is text with more attributes than any
    state or preset holds, which the framework's parser handles in quadratic time. A document that
    repeats an attribute is refused after parsing. Returns null when the text is refused or is not
    XML. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** The state element inside a host state block (magic "VC2!", little-endian length, UTF-8 XML, a zero
    byte), or null when the block is too short, of another kind, holds more than a mebibyte of text,
    text that is not strict UTF-8, or no usable XML. */
std::unique_ptr<juce::XmlElement> xmlFromHostBlock (const void* data, int sizeInBytes);

/** The text cut to at most `maxBytes` bytes of UTF-8, never inside a character: for names read from
    outside, which are kept and written back with every later save. */
juce::String truncatedToUtf8Bytes (const juce::String& text, size_t maxBytes);

} // namespace brannoval::state
