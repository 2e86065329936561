#include "state/UntrustedXml.h"

#include "state/StrictUtf8.h"

#include <algorithm>
#include <vector>

namespace brannoval::state
{
namespace
{
    // States are two levels deep and preset files three; anything far deeper is not ours.
    constexpr int maxNestingDepth = 32;

    // A state or preset holds about a hundred attributes. The framework interns every attribute name
    // in a sorted array and finds an element's attributes by walking a list, so tens of thousands of
    // them take seconds; refusing them before parsing keeps every later step fast.
    constexpr int maxAttributes = 4096;

    // Likewise for elements: each becomes a child that every later load and save walks.
    constexpr int maxMarkup = 8192;

    // A state is a few kilobytes; the limit leaves room for what later versions add.
    constexpr int maxHostStateTextBytes = 1024 * 1024;

    bool declaresDtdOrEntities (const juce::String& text)
    {
        // The plain search first: it is much faster, and the product's own texts hold no "<!" at all.
        return text.contains ("<!") && (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"));
    }

    // Counts opening and closing tags without parsing; comments and quoted '<' can only make the count
    // higher, so the product's own texts always pass.
    bool nestsTooDeeply (const juce::String& text)
    {
        int depth = 0;
        juce::juce_wchar previous = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (c == '<')
            {
                const auto next = *(p + 1);

                if (next == '/')
                    --depth;
                else if (next != '?' && next != '!' && ++depth > maxNestingDepth)
                    return true;
            }
            else if (c == '>' && previous == '/')
            {
                --depth;
            }

            previous = c;
        }

        return false;
    }

    // An upper bound on the elements, text pieces, comments and declarations.
    bool holdsTooMuchMarkup (const juce::String& text)
    {
        int count = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p == '<' && ++count > maxMarkup)
                return true;

        return false;
    }

    // An upper bound: every attribute has an '=' inside a tag and outside quotes, and so may a broken
    // tag or a comment, which only makes the count higher.
    bool holdsTooManyAttributes (const juce::String& text)
    {
        int count = 0;
        bool insideTag = false;
        juce::juce_wchar quote = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (! insideTag)
            {
                insideTag = (c == '<');
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                insideTag = false;
            }
            else if (c == '=' && ++count > maxAttributes)
            {
                return true;
            }
        }

        return false;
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
        std::vector<juce::String> names;

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto& name = element.getAttributeName (i);

            if (name.startsWith ("base64:"))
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
    if (text.isEmpty() || declaresDtdOrEntities (text) || nestsTooDeeply (text) || holdsLaterProcessingInstructions (text) || holdsTooMuchMarkup (text) || holdsTooManyAttributes (text))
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
    const auto available = std::min ({ storedLength, sizeInBytes - headerSize, maxHostStateTextBytes + 1 });
    const auto length = static_cast<int> (std::find (text, text + available, '\0') - text);

    if (length > maxHostStateTextBytes || ! isStrictUtf8 (text, static_cast<size_t> (length)))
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
