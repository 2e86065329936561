/*
 * Walks the bytes once and keeps two separate tallies: markup and depth react to '<' even inside
 * quotes, while attributes rely on tracking tags and quotes.
 */
#include "state/MarkupCount.h"

#include <algorithm>

namespace brannoval::state
{

MarkupCount countMarkup (std::string_view utf8)
{
    MarkupCount count;
    int depth = 0;
    bool insideTag = false;
    char quote = 0;
    char previous = 0;

    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const auto c = utf8[i];

        if (c == '<')
        {
            ++count.markup;
            const auto next = i + 1 < utf8.size() ? utf8[i + 1] : '\0';

            if (next == '/')
                --depth;
            else if (next != '?' && next != '!')
                count.depth = std::max (count.depth, ++depth);
        }
        else if (c == '>' && previous == '/')
        {
            // An empty element closes the level its own '<' opened: "<a><b/></a>" runs through 1,
            // 2, 1, 0 and reports 2.
            --depth;
        }

        // Quotes are checked first, so "<a b='x=1>2'>" counts one attribute and its inner '>' does
        // not end the tag.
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
        else if (c == '=')
        {
            ++count.attributes;
        }

        previous = c;
    }

    return count;
}

} // namespace brannoval::state
