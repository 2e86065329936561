#include "presets/PresetFolder.h"

#include "presets/NameCase.h"
#include "presets/PresetManager.h"
#include "state/StrictUtf8.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

namespace brannoval::presets
{
namespace
{
    // A change within one tick of the file system's clock after the last one can leave the folder's
    // modification time as it was; a reading is reused only when the folder had stayed unchanged
    // for longer than the coarsest such tick (two seconds, FAT's) before it was read.
    constexpr time_t settledSeconds = 2;

    struct FolderStamp
    {
        dev_t device;
        ino_t inode;
        timespec modified;

        bool operator== (const FolderStamp& other) const
        {
            return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
        }
    };

    struct Reading
    {
        FolderStamp stamp;
        bool settled;
        std::shared_ptr<const std::vector<PresetFile>> files;
    };

    std::mutex readingsLock;
    std::map<std::string, Reading> readings;

    std::optional<FolderStamp> stampOf (const std::string& path)
    {
        struct stat info
        {
        };

        if (::stat (path.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return {};

        return FolderStamp { info.st_dev, info.st_ino, info.st_mtim };
    }

    bool isSettled (const FolderStamp& stamp, const timespec& readAt)
    {
        const auto age = readAt.tv_sec - stamp.modified.tv_sec;
        return age > settledSeconds || (age == settledSeconds && readAt.tv_nsec >= stamp.modified.tv_nsec);
    }

    // In any letter case, as the files have always been listed.
    bool hasPresetExtension (std::string_view fileName)
    {
        const std::string_view extension { PresetManager::fileExtension };

        if (fileName.size() < extension.size())
            return false;

        const auto ending = fileName.substr (fileName.size() - extension.size());
        return std::equal (ending.begin(), ending.end(), extension.begin(), [] (char a, char b)
                           { return (a >= 'A' && a <= 'Z' ? static_cast<char> (a - 'A' + 'a') : a) == b; });
    }

    // What the framework calls a file: anything but a folder, through a link that leads somewhere.
    bool isFileEntry (const std::string& folder, const dirent& entry)
    {
        if (entry.d_type == DT_DIR)
            return false;

        if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
            return true;

        struct stat info
        {
        };

        return ::stat ((folder + "/" + entry.d_name).c_str(), &info) == 0 && ! S_ISDIR (info.st_mode);
    }

    // Read with readdir rather than the framework's iterator, which cannot take a name that is not
    // valid UTF-8.
    std::vector<PresetFile> readFolder (const std::string& folder)
    {
        // As bytes of UTF-8, whose order is that of the characters.
        struct Listed
        {
            std::string sortKey;
            std::string fileName;
        };

        std::vector<Listed> listed;
        const std::unique_ptr<DIR, int (*) (DIR*)> directory { ::opendir (folder.c_str()), &::closedir };

        if (directory == nullptr)
            return {};

        while (const auto* entry = ::readdir (directory.get()))
        {
            const std::string_view fileName { entry->d_name };

            if (! hasPresetExtension (fileName) || ! state::isStrictUtf8 (fileName.data(), fileName.size()) || ! isFileEntry (folder, *entry))
                continue;

            // Each name's case-folded key is made once, not at every comparison.
            const auto name = juce::String::fromUTF8 (fileName.data(), static_cast<int> (fileName.size()));
            listed.push_back ({ upperCaseName (name).toStdString(), std::string (fileName) });
        }

        std::sort (listed.begin(), listed.end(), [] (const Listed& a, const Listed& b)
                   {
                       const auto ignoringCase = a.sortKey.compare (b.sortKey);
                       return ignoringCase != 0 ? ignoringCase < 0 : a.fileName < b.fileName; });

        const auto folderPath = juce::String::fromUTF8 (folder.data(), static_cast<int> (folder.size())) + "/";
        const auto extensionBytes = std::string_view (PresetManager::fileExtension).size();
        std::vector<PresetFile> files;
        files.reserve (listed.size());

        // The folder's path is a whole one already and a listed name holds no "/": nothing to resolve.
        for (const auto& item : listed)
            files.push_back ({ juce::String::fromUTF8 (item.fileName.data(), static_cast<int> (item.fileName.size() - extensionBytes)),
                               juce::File::createFileWithoutCheckingPath (folderPath + juce::String::fromUTF8 (item.fileName.data(), static_cast<int> (item.fileName.size()))) });

        return files;
    }
} // namespace

std::shared_ptr<const std::vector<PresetFile>> presetFilesIn (const juce::File& folder)
{
    const std::string path { folder.getFullPathName().toRawUTF8() };
    timespec readAt {};
    ::clock_gettime (CLOCK_REALTIME, &readAt);
    const auto stamp = stampOf (path);

    if (! stamp.has_value())
        return std::make_shared<const std::vector<PresetFile>>();

    {
        const std::scoped_lock scope (readingsLock);

        if (const auto found = readings.find (path); found != readings.end() && found->second.settled && found->second.stamp == *stamp)
            return found->second.files;
    }

    // Stamped before reading, so a change made meanwhile shows at the next call.
    auto files = std::make_shared<const std::vector<PresetFile>> (readFolder (path));

    const std::scoped_lock scope (readingsLock);
    readings[path] = { *stamp, isSettled (*stamp, readAt), files };
    return files;
}

} // namespace brannoval::presets
