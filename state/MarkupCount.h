#pragma once

#include <string_view>

namespace brannoval::state
{

/** Upper bounds on the markup of an XML text, counted without parsing it: the reader compares them
    with its limits, and a load measures with them what a save of what it keeps would write. */
struct MarkupCount
{
    /** Every '<': elements, end tags, text pieces, comments and declarations. */
    int markup = 0;

    /** Every '=' inside a tag and outside quotes; a broken tag or a comment can only add to it. */
    int attributes = 0;

    /** The deepest nesting of start tags; comments and quoted '<' can only make it deeper. */
    int depth = 0;
};

/** Counts the markup of UTF-8 text (only ASCII characters are markup, so bytes are counted). */
MarkupCount countMarkup (std::string_view utf8);

} // namespace brannoval::state
