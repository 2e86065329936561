#include "state/UntrustedXml.h"

#include "state/DocumentLimits.h"
#include "state/MarkupCount.h"
#include "state/StrictUtf8.h"

#include <algorithm>
#include <vector>

namespace brannoval::state
{
namespace
{
    bool declaresDtdOrEntities (const juce::String& text)
    {
        // The plain search first: it is much faster, and the product's own texts hold no "<!" at all.
        return text.contains ("<!") && (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"));
    }

    bool exceedsTheLimits (const juce::String& text)
    {
        const auto count = countMarkup ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
        return count.depth > limits::maxNestingDepth || count.markup > limits::maxMarkup || count.attributes > limits::maxAttributes;
    }

    // The framework's parser loops for ever on a processing instruction followed by text inside an
    // element; the product writes none but the leading XML declaration.
    bool holdsLaterProcessingInstructions (const juce::String& text)
    {
        auto rest = text.trimStart();

        if (rest.startsWith ("<?"))
            rest = rest.fromFirstOccurrenceOf ("?>", false, false);

        return rest.contains ("<?");
    }

    // A repeated attribute name (also one spelled with the value tree's "base64:" prefix) is not XML,
    // and the value tree would keep both copies: the parameters would use the first while a save
    // writes the last.
    bool repeatsAnAttribute (const juce::XmlElement& element)
    {
        // Read in one pass (the element finds an attribute by its index by walking a list). A
        // "base64:" name comes out as binary data, or under its own name when it does not decode.
        juce::NamedValueSet attributes;
        attributes.setFromXmlAttributes (element);
        std::vector<juce::String> names;

        for (const auto& attribute : attributes)
        {
            const auto name = attribute.name.toString();

            if (attribute.value.isBinaryData() || name.startsWith ("base64:"))
                return true;

            names.push_back (name);
        }

        std::sort (names.begin(), names.end());

        if (std::adjacent_find (names.begin(), names.end()) != names.end())
            return true;

        for (const auto* child : element.getChildIterator())
            if (repeatsAnAttribute (*child))
                return true;

        return false;
    }
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (text.isEmpty() || declaresDtdOrEntities (text) || holdsLaterProcessingInstructions (text) || exceedsTheLimits (text))
        return {};

    // The framework's parser returns an element cut off inside its start tag without an error; a
    // whole document ends with the close of its root.
    if (! text.trimEnd().endsWithChar ('>'))
        return {};

    // From a string only: a document parsed from a file may pull in other files.
    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();

    if (element != nullptr && repeatsAnAttribute (*element))
        return {};

    return element;
}

std::unique_ptr<juce::XmlElement> xmlFromHostBlock (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!" read little-endian
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (storedLength <= 0)
        return {};

    // The text ends at the stored length, at the end of the data, or at a zero byte, whichever comes
    // first. Bytes that are not strict UTF-8 (an over-long zero, say) make the framework's string code
    // miscount and write past its buffers.
    const auto* text = bytes + headerSize;
    const auto available = std::min ({ storedLength, sizeInBytes - headerSize, limits::maxHostStateTextBytes + 1 });
    const auto length = static_cast<int> (std::find (text, text + available, '\0') - text);

    if (length > limits::maxHostStateTextBytes || ! isStrictUtf8 (text, static_cast<size_t> (length)))
        return {};

    return parseUntrustedXml (juce::String::fromUTF8 (text, length));
}

juce::String truncatedToUtf8Bytes (const juce::String& text, size_t maxBytes)
{
    if (text.getNumBytesAsUTF8() <= maxBytes)
        return text;

    const auto start = text.getCharPointer();
    auto end = start;
    size_t bytes = 0;

    for (; ! end.isEmpty(); ++end)
    {
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (*end);

        if (bytes > maxBytes)
            break;
    }

    return juce::String (start, end);
}

} // namespace brannoval::state
