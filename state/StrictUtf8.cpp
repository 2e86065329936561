#include "state/StrictUtf8.h"

#include <cstdint>

namespace brannoval::state
{

bool isStrictUtf8 (const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    size_t i = 0;

    const auto isContinuation = [&] (size_t at)
    { return at < size && (bytes[at] & 0xc0) == 0x80; };

    while (i < size)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The allowed range of the second byte rules out overlong forms, surrogates and values
        // above U+10FFFF.
        uint8_t low = 0x80, high = 0xbf;
        size_t length = 0;

        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead == 0xe0)
            length = 3, low = 0xa0;
        else if (lead == 0xed)
            length = 3, high = 0x9f;
        else if (lead >= 0xe1 && lead <= 0xef)
            length = 3;
        else if (lead == 0xf0)
            length = 4, low = 0x90;
        else if (lead == 0xf4)
            length = 4, high = 0x8f;
        else if (lead >= 0xf1 && lead <= 0xf3)
            length = 4;
        else
            return false;

        if (i + 1 >= size || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        for (size_t k = 2; k < length; ++k)
            if (!isContinuation (i + k))
                return false;

        i += length;
    }

    return true;
}

} // namespace brannoval::state
