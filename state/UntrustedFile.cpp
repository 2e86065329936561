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
        explicit Descriptor (const juce::File& file) :
            fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))
        {
        }

        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }

        Descriptor (const Descriptor&) = delete;
        Descriptor& operator= (const Descriptor&) = delete;

        bool isSmallRegularFile (size_t maxBytes) const
        {
            struct stat info
            {
            };

            return fd >= 0 && ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && static_cast<unsigned long long> (info.st_size) <= maxBytes;
        }

        // Reads one byte more than allowed, so a file that grew after the check is refused too.
        std::optional<juce::MemoryBlock> readAtMost (size_t maxBytes) const
        {
            juce::MemoryBlock data (maxBytes + 1);
            size_t size = 0;

            while (size < data.getSize())
            {
                const auto got = ::read (fd, static_cast<char*> (data.getData()) + size, data.getSize() - size);

                if (got < 0)
                    return {};

                if (got == 0)
                    break;

                size += static_cast<size_t> (got);
            }

            if (size > maxBytes)
                return {};

            data.setSize (size);
            return data;
        }

    private:
        int fd;
    };
} // namespace

std::optional<juce::String> readUntrustedText (const juce::File& file, size_t maxBytes)
{
    const Descriptor descriptor (file);

    if (!descriptor.isSmallRegularFile (maxBytes))
        return {};

    const auto data = descriptor.readAtMost (maxBytes);

    if (!data.has_value())
        return {};

    const auto* bytes = static_cast<const char*> (data->getData());
    auto size = data->getSize();

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    if (!isStrictUtf8 (bytes, size))
        return {};

    return juce::String::fromUTF8 (bytes, static_cast<int> (size));
}

std::unique_ptr<juce::XmlElement> readUntrustedXml (const juce::File& file, size_t maxBytes)
{
    if (const auto text = readUntrustedText (file, maxBytes))
        return parseUntrustedXml (*text);

    return {};
}

} // namespace brannoval::state
