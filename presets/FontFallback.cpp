/*
 * Picks a font that can draw a given text, keeping the preferred one whenever possible. The text
 * is first reduced to the characters the preferred typeface lacks; if there are some, fontconfig
 * is asked for an installed face that has them all, and the answer is cached. Each step that
 * fails, from a missing typeface to a family the framework cannot load, falls back to the
 * preferred font, so the caller always gets one to draw with.
 */
#include "presets/FontFallback.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace brannoval::presets
{
namespace
{
    // Not a character: every typeface draws it with its missing-glyph box.
    constexpr int unassignedCharacter = 0x10ffff;

    /** A system typeface found through fontconfig, named as the framework finds it. */
    struct SystemFace
    {
        juce::String family, style;
    };

    // A character the typeface lacks still comes back with an outline: its missing-glyph box.
    bool hasOwnGlyph (juce::Typeface& typeface, juce::juce_wchar character, const juce::Path& missingGlyph)
    {
        juce::Path outline;
        return typeface.getOutlineForGlyph (static_cast<int> (character), outline) && ! (outline == missingGlyph);
    }

    juce::String charactersMissingFrom (juce::Typeface& typeface, const juce::String& text)
    {
        juce::Path missingGlyph;
        typeface.getOutlineForGlyph (unassignedCharacter, missingGlyph);
        juce::String missing;

        for (auto character = text.getCharPointer(); ! character.isEmpty();)
        {
            const auto c = character.getAndAdvance();

            // Whitespace has nothing to draw and is not counted as missing. Each character is
            // added once, in order of first appearance, so "abba" in a face with neither letter
            // gives "ab".
            if (! juce::CharacterFunctions::isWhitespace (c) && ! missing.containsChar (c) && ! hasOwnGlyph (typeface, c, missingGlyph))
                missing += juce::String::charToString (c);
        }

        return missing;
    }

    template<typename Type, void (*destroy) (Type*)>
    struct FontconfigDeleter
    {
        void operator() (Type* object) const { destroy (object); }
    };

    using CharSet = std::unique_ptr<FcCharSet, FontconfigDeleter<FcCharSet, FcCharSetDestroy>>;
    using Pattern = std::unique_ptr<FcPattern, FontconfigDeleter<FcPattern, FcPatternDestroy>>;
    using FontSet = std::unique_ptr<FcFontSet, FontconfigDeleter<FcFontSet, FcFontSetDestroy>>;

    // The text fontconfig returns belongs to the pattern, so it is copied into a String that
    // outlives the font set.
    juce::String stringOf (FcPattern* font, const char* property)
    {
        FcChar8* value = nullptr;
        return FcPatternGetString (font, property, 0, &value) == FcResultMatch ? juce::String::fromUTF8 (reinterpret_cast<const char*> (value))
                                                                               : juce::String();
    }

    // A bold sans-serif face first, as the name is drawn in one.
    SystemFace systemFaceCovering (const juce::String& characters)
    {
        const CharSet wanted { FcCharSetCreate() };

        for (auto character = characters.getCharPointer(); ! character.isEmpty();)
            FcCharSetAddChar (wanted.get(), static_cast<FcChar32> (character.getAndAdvance()));

        const Pattern pattern { FcPatternCreate() };
        FcPatternAddCharSet (pattern.get(), FC_CHARSET, wanted.get());
        FcPatternAddString (pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*> ("sans-serif"));
        FcPatternAddInteger (pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
        // Both substitutions have to run before the sort: they apply the user's font configuration
        // and fill in the properties left open.
        FcConfigSubstitute (nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute (pattern.get());

        FcResult result = FcResultNoMatch;
        // FcFalse turns trimming off, so faces that add no new characters to those ahead of them
        // stay in the list.
        const FontSet fonts { FcFontSort (nullptr, pattern.get(), FcFalse, nullptr, &result) };

        if (fonts == nullptr)
            return {};

        for (int i = 0; i < fonts->nfont; ++i)
        {
            auto* font = fonts->fonts[i];
            FcCharSet* has = nullptr;

            // One face must cover the whole set; a face with two of three characters is passed
            // over. The character set read here still belongs to the font and must not be
            // destroyed.
            if (FcPatternGetCharSet (font, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetIsSubset (wanted.get(), has))
                return { stringOf (font, FC_FAMILY), stringOf (font, FC_STYLE) };
        }

        return {};
    }

    // Painting asks again on every repaint; the search is made once per set of missing characters.
    SystemFace cachedSystemFaceCovering (const juce::String& characters)
    {
        static juce::CriticalSection lock;
        static juce::String lastCharacters;
        static SystemFace lastFace;

        // Held during the search and while the result is copied out, as all callers share the two
        // statics.
        const juce::ScopedLock scope (lock);

        // Just the latest set is remembered, so two texts with different missing characters drawn
        // in turn search each time. A search that found nothing is remembered too.
        if (characters != lastCharacters)
        {
            lastFace = systemFaceCovering (characters);
            lastCharacters = characters;
        }

        return lastFace;
    }
} // namespace

juce::Font fontForText (const juce::Font& preferred, const juce::String& text)
{
    auto* typeface = preferred.getTypefacePtr().get();

    if (typeface == nullptr)
        return preferred;

    const auto missing = charactersMissingFrom (*typeface, text);

    if (missing.isEmpty())
        return preferred;

    const auto face = cachedSystemFaceCovering (missing);

    if (face.family.isEmpty())
        return preferred;

    auto font = juce::Font (face.family, face.style, preferred.getHeight()).withPointHeight (preferred.getHeightInPoints());
    font.setExtraKerningFactor (preferred.getExtraKerningFactor());

    // The framework substitutes its default face for a family it does not know.
    return font.getTypefacePtr() != nullptr && font.getTypefacePtr()->getName() == face.family ? font : preferred;
}

} // namespace brannoval::presets
