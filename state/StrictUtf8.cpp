#include "state/StrictUtf8.h"

#include <cstdint>

namespace brannoval::state
{
namespace
{
    bool isContinuation (std::uint8_t byte) { return (byte & 0xc0) == 0x80; }

    // The bytes a sequence takes, from its first byte, and the range its second byte must lie in:
    // the narrowed ranges after E0, ED, F0 and F4 are what rule out over-long forms, surrogates and
    // values above U+10FFFF. Zero marks a byte that cannot start a sequence.
    struct Lead
    {
        int length;
        std::uint8_t secondMin, secondMax;
    };

    Lead leadOf (std::uint8_t byte)
    {
        if (byte < 0x80)
            return { 1, 0, 0 };
        if (byte >= 0xc2 && byte <= 0xdf)
            return { 2, 0x80, 0xbf };
        if (byte == 0xe0)
            return { 3, 0xa0, 0xbf };
        if (byte == 0xed)
            return { 3, 0x80, 0x9f };
        if (byte >= 0xe1 && byte <= 0xef)
            return { 3, 0x80, 0xbf };
        if (byte == 0xf0)
            return { 4, 0x90, 0xbf };
        if (byte >= 0xf1 && byte <= 0xf3)
            return { 4, 0x80, 0xbf };
        if (byte == 0xf4)
            return { 4, 0x80, 0x8f };
        return { 0, 0, 0 };
    }
} // namespace

bool isStrictUtf8 (const void* data, size_t numBytes)
{
    if (numBytes == 0)
        return true;

    if (data == nullptr)
        return false;

    const auto* bytes = static_cast<const std::uint8_t*> (data);

    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = leadOf (bytes[i]);

        if (lead.length == 0 || numBytes - i < static_cast<size_t> (lead.length))
            return false;

        if (lead.length > 1)
        {
            const auto second = bytes[i + 1];

            if (second < lead.secondMin || second > lead.secondMax)
                return false;

            for (int k = 2; k < lead.length; ++k)
                if (! isContinuation (bytes[i + static_cast<size_t> (k)]))
                    return false;
        }

        i += static_cast<size_t> (lead.length);
    }

    return true;
}

} // namespace brannoval::state
