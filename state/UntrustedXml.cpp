#include "state/UntrustedXml.h"

#include <algorithm>
#include <vector>

namespace brannoval::state
{
namespace
{
    // States are two levels deep and preset files three; anything far deeper is not ours.
    constexpr int maxNestingDepth = 32;

    bool declaresDtdOrEntities (const juce::String& text)
    {
        return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
    }

    // Counts opening and closing tags without parsing; comments and quoted '<' can only make the count
    // higher, so the product's own texts always pass.
    bool nestsTooDeeply (const juce::String& text)
    {
        int depth = 0;
        juce::juce_wchar previous = 0;

        for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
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
    if (text.isEmpty() || declaresDtdOrEntities (text) || nestsTooDeeply (text) || holdsLaterProcessingInstructions (text))
        return {};

    // The framework's parser returns an element cut off inside its start tag without an error; a
    // whole document ends with the close of its root.
    if (!text.trimEnd().endsWithChar ('>'))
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
    // first; bytes that are not UTF-8 would let the framework's string walking run past the end.
    const auto* text = bytes + headerSize;
    const auto available = std::min (storedLength, sizeInBytes - headerSize);
    const auto length = static_cast<int> (std::find (text, text + available, '\0') - text);

    if (!juce::CharPointer_UTF8::isValidString (text, length))
        return {};

    return parseUntrustedXml (juce::String::fromUTF8 (text, length));
}

} // namespace brannoval::state
