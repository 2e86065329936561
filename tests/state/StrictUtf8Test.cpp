/*
 * Runs the UTF-8 validator over a table of byte strings, each marked with whether it must pass,
 * then checks that the byte count bounds the text. The table sits mostly on the edges of the
 * encoding, with values just inside a range accepted and those just outside refused.
 */
#include <gtest/gtest.h>

#include "state/StrictUtf8.h"

#include <string>

namespace brannoval::test
{
namespace
{
    struct Utf8Case
    {
        const char* name;
        // Held as a string with its own length, so a zero byte inside the text is passed on rather
        // than ending it.
        std::string bytes;
        bool valid;
    };

    // An over-long form spends more bytes than its value needs: E0 9F BF decodes to 0x7FF, which
    // fits in two bytes, so it must fail, while E0 A0 80 gives 0x800 and passes. Where "ault"
    // follows a hex escape it is a separate literal, since its "a" would otherwise be taken as
    // another hex digit.
    const Utf8Case utf8Cases[] = {
        { "empty", "", true },
        { "plain text", "Default", true },
        { "a zero byte in its one-byte form", std::string ("a\0b", 3), true },
        { "two-byte letter", "\xC3\xA9", true },
        { "three-byte sign", "\xE2\x82\xAC", true },
        { "four-byte emoji", "\xF0\x9F\x8E\x9B", true },
        { "last code point U+10FFFF", "\xF4\x8F\xBF\xBF", true },
        { "last before the surrogates U+D7FF", "\xED\x9F\xBF", true },
        { "first after the surrogates U+E000", "\xEE\x80\x80", true },
        { "smallest two-byte U+0080", "\xC2\x80", true },
        { "smallest three-byte U+0800", "\xE0\xA0\x80", true },
        { "smallest four-byte U+10000", "\xF0\x90\x80\x80", true },
        { "over-long zero in two bytes", std::string ("Def\xC0\x80") + "ault", false },
        { "over-long zero in three bytes", std::string ("Def\xE0\x80\x80") + "ault", false },
        { "over-long zero in four bytes", std::string ("Def\xF0\x80\x80\x80") + "ault", false },
        { "over-long slash", "\xC1\xAF", false },
        { "over-long U+07FF in three bytes", "\xE0\x9F\xBF", false },
        { "over-long U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", false },
        { "high surrogate", "\xED\xA0\x80", false },
        { "low surrogate", "\xED\xBF\xBF", false },
        { "above U+10FFFF", "\xF4\x90\x80\x80", false },
        { "five-byte lead", "\xF8\x88\x80\x80\x80", false },
        { "lead byte F5", "\xF5\x80\x80\x80", false },
        { "byte FF", "\xFF", false },
        { "lone continuation byte", "a\x80z", false },
        { "two-byte sequence cut off at the end", "a\xC3", false },
        { "four-byte sequence cut off at the end", "\xF0\x9F\x8E", false },
        { "continuation replaced by a letter", "\xE2\x82z", false },
        { "third byte of four not a continuation", "\xF0\x9F\x20\x9B", false },
    };

    TEST (StrictUtf8, AcceptsShortestFormsOnly)
    {
        for (const auto& c : utf8Cases)
            EXPECT_EQ (state::isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.name;
    }

    TEST (StrictUtf8, ReadsOnlyTheGivenBytes)
    {
        // The count, not a terminator, ends the text: a sequence split by the count is cut off.
        const char euro[] = "\xE2\x82\xAC";
        EXPECT_TRUE (state::isStrictUtf8 (euro, 3));
        EXPECT_FALSE (state::isStrictUtf8 (euro, 2));
        // A null pointer is acceptable with a count of zero, as there is nothing to read.
        EXPECT_TRUE (state::isStrictUtf8 (nullptr, 0));
    }
} // namespace
} // namespace brannoval::test
