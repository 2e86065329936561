/*
 * Turns a user's file into text or XML in a fixed chain of checks. One descriptor serves the whole
 * read: its kind and size are checked first, the bytes then come from that same descriptor, and a
 * string is built once they pass as strict UTF-8. The XML reader hands that text to
 * parseUntrustedXml. A refusal at any step comes out as an empty result, with no word of which
 * step refused.
 */
#include "state/UntrustedFile.h"

#include "state/StrictUtf8.h"
#include "state/UntrustedXml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brannoval::state
{
namespace
{
    class Descriptor
    {
    public:
        // O_CLOEXEC keeps the descriptor out of programs the host starts, and O_NOCTTY stops a
        // terminal device from becoming the process's controlling terminal.
        explicit Descriptor (const juce::File& file) :
            fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))
        {
        }

        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }

        // A copy would close the same descriptor number twice, the second time perhaps after
        // another thread had been given it.
        Descriptor (const Descriptor&) = delete;
        Descriptor& operator= (const Descriptor&) = delete;

        // The size of a regular file no larger than maxBytes, or nothing.
        std::optional<size_t> regularFileSize (size_t maxBytes) const
        {
            struct stat info
            {
            };

            if (fd < 0 || ::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0 || static_cast<unsigned long long> (info.st_size) > maxBytes)
                return {};

            return static_cast<size_t> (info.st_size);
        }

        // Reads one byte more than the file had, so a file that grew after the check is refused too.
        std::optional<juce::MemoryBlock> readExactly (size_t size) const
        {
            // For a 10-byte file the buffer holds 11: if all 11 fill, the file has grown and is
            // refused. A file that shrank is accepted at its shorter length.
            juce::MemoryBlock data (size + 1);
            size_t got = 0;

            while (got < data.getSize())
            {
                const auto count = ::read (fd, static_cast<char*> (data.getData()) + got, data.getSize() - got);

                if (count < 0)
                    return {};

                if (count == 0)
                    break;

                got += static_cast<size_t> (count);
            }

            if (got > size)
                return {};

            data.setSize (got);
            return data;
        }

    private:
        int fd;
    };
} // namespace

std::optional<juce::String> readUntrustedText (const juce::File& file, size_t maxBytes)
{
    const Descriptor descriptor (file);
    const auto size = descriptor.regularFileSize (maxBytes);

    if (! size.has_value())
        return {};

    const auto data = descriptor.readExactly (*size);

    if (! data.has_value())
        return {};

    const auto* bytes = static_cast<const char*> (data->getData());
    auto length = data->getSize();

    if (length >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        length -= 3;
    }

    // An empty file passes here and gives an empty string, not nothing; parseUntrustedXml is what
    // turns that down.
    if (! isStrictUtf8 (bytes, length))
        return {};

    return juce::String::fromUTF8 (bytes, static_cast<int> (length));
}

std::unique_ptr<juce::XmlElement> readUntrustedXml (const juce::File& file, size_t maxBytes)
{
    if (const auto text = readUntrustedText (file, maxBytes))
        return parseUntrustedXml (*text);

    return {};
}

} // namespace brannoval::state
