#include "state/AtomicFileWrite.h"

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace brannoval::state
{
namespace
{
    constexpr int maxNameAttempts = 100;

    juce::Result failure (int error)
    {
        return juce::Result::fail (std::generic_category().message (error));
    }

    // Hidden and without the target's extension, so that no folder listing takes it for the file.
    std::string temporaryPathIn (const std::string& folder)
    {
        std::random_device source;
        const auto random = (static_cast<unsigned long long> (source()) << 32) ^ source();
        return folder + "/." + std::to_string (::getpid()) + "-" + std::to_string (random) + ".saving";
    }

    // 0 when every byte was taken, else the error.
    int writeAll (int fd, const void* data, size_t size)
    {
        const auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto written = ::write (fd, bytes, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return written < 0 ? errno : EIO;

            bytes += written;
            size -= static_cast<size_t> (written);
        }

        return 0;
    }

} // namespace

juce::Result replaceFileAtomically (const juce::File& target, const void* data, size_t size)
{
    const std::string targetPath { target.getFullPathName().toRawUTF8() };
    const std::string folder { target.getParentDirectory().getFullPathName().toRawUTF8() };
    std::string temporaryPath;
    int fd = -1;

    // Created exclusively: a name another writer holds is never opened, whatever the chance of it.
    for (int attempt = 0; attempt < maxNameAttempts && fd < 0; ++attempt)
    {
        temporaryPath = temporaryPathIn (folder);
        fd = ::open (temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);

        if (fd < 0 && errno != EEXIST)
            return failure (errno);
    }

    if (fd < 0)
        return failure (EEXIST);

    auto error = writeAll (fd, data, size);

    // On the disk before it takes the target's name, so that a crash cannot leave an empty preset.
    if (error == 0 && ::fsync (fd) != 0)
        error = errno;

    if (::close (fd) != 0 && error == 0)
        error = errno;

    if (error == 0 && ::rename (temporaryPath.c_str(), targetPath.c_str()) != 0)
        error = errno;

    if (error == 0)
        return juce::Result::ok();

    ::unlink (temporaryPath.c_str());
    return failure (error);
}

} // namespace brannoval::state
