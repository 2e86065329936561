/*
 * Prepares preset names for display, one Unicode character at a time. upperCaseName maps through a
 * single locale object shared by its calls and leaves the process locale untouched; onOneLine
 * needs no locale and hands a name back as it is when nothing in it breaks the line.
 */
#include "presets/NameCase.h"

#include <vector>

#include <locale.h>
#include <wctype.h>

namespace brannoval::presets
{
namespace
{
    // The process locale is the host's and is often "C", whose case mapping knows ASCII only.
    class UnicodeCaseMapping
    {
    public:
        UnicodeCaseMapping() :
            locale (::newlocale (LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t> (nullptr))) {}

        ~UnicodeCaseMapping()
        {
            // newlocale returns null when the system can't supply the locale, and freelocale must
            // not be given that.
            if (locale != static_cast<locale_t> (nullptr))
                ::freelocale (locale);
        }

        // One character gives one, so "ß" can't grow into "SS"; without the locale JUCE's own
        // mapping stands in.
        juce::juce_wchar toUpper (juce::juce_wchar character) const
        {
            if (locale == static_cast<locale_t> (nullptr))
                return juce::CharacterFunctions::toUpperCase (character);

            return static_cast<juce::juce_wchar> (::towupper_l (static_cast<wint_t> (character), locale));
        }

    private:
        locale_t locale;

        JUCE_DECLARE_NON_COPYABLE (UnicodeCaseMapping)
    };

    const UnicodeCaseMapping& caseMapping()
    {
        // Made at the first call, and once only even when several threads arrive together.
        static const UnicodeCaseMapping mapping;
        return mapping;
    }
} // namespace

juce::String upperCaseName (const juce::String& name)
{
    const auto& mapping = caseMapping();
    std::vector<juce::juce_wchar> upper;
    // UTF-8 takes at least one byte per character, so there is room for the name and its closing
    // zero.
    upper.reserve (name.getNumBytesAsUTF8() + 1);

    for (auto character = name.getCharPointer(); ! character.isEmpty();)
        upper.push_back (mapping.toUpper (character.getAndAdvance()));

    upper.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (upper.data()));
}

juce::String onOneLine (const juce::String& name)
{
    const auto breaksTheLine = [] (juce::juce_wchar c)
    { return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029; };

    const auto anyBreaksTheLine = [&]
    {
        for (auto character = name.getCharPointer(); ! character.isEmpty();)
            if (breaksTheLine (character.getAndAdvance()))
                return true;

        return false;
    };

    // Nearly every name has nothing to replace, and the list builds thousands of rows.
    if (! anyBreaksTheLine())
        return name;

    juce::String result;

    for (auto character = name.getCharPointer(); ! character.isEmpty();)
    {
        const auto c = character.getAndAdvance();
        // A carriage return and newline pair becomes two spaces, so the character count is kept.
        result += breaksTheLine (c) ? juce::String (" ") : juce::String::charToString (c);
    }

    return result;
}

} // namespace brannoval::presets
