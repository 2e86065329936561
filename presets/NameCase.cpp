#include "presets/NameCase.h"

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
            if (locale != static_cast<locale_t> (nullptr))
                ::freelocale (locale);
        }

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
        static const UnicodeCaseMapping mapping;
        return mapping;
    }
} // namespace

juce::String upperCaseName (const juce::String& name)
{
    const auto& mapping = caseMapping();
    juce::String result;
    result.preallocateBytes (name.getNumBytesAsUTF8());

    for (auto character = name.getCharPointer(); ! character.isEmpty();)
        result += juce::String::charToString (mapping.toUpper (character.getAndAdvance()));

    return result;
}

bool comesBeforeInList (const juce::String& a, const juce::String& b)
{
    const auto ignoringCase = upperCaseName (a).compare (upperCaseName (b));
    return ignoringCase != 0 ? ignoringCase < 0 : a.compare (b) < 0;
}

} // namespace brannoval::presets
