#include "core/util_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "core/util_codes.h"
#include "engine/scene/engine.h"

namespace torvane::Util {
namespace {

std::string MadeFolder(std::string_view root, std::string_view name) {
    const std::string folder = Files::Combine(root, name);
    Files::CreateFolder(folder);
    return folder + "/";
}

// The resource root is asked for at every turn, also before anything can tell the player that the disk is full or may
// not be written. So a folder that cannot be made is left to fail the first write into it, whose caller reports it.
std::string ResourceRoot(std::string_view root, std::string_view name) {
    try {
        return MadeFolder(root, name);
    } catch (const IOException&) {
        return Files::Combine(root, name) + "/";
    }
}

bool IsOrdinaryFolder(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    struct stat status;
    return Files::FolderExists(path) && !Files::NameOf(path).starts_with('.') &&
           lstat(std::string(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_IWUSR);
}

}  // namespace

std::string DataPath() {
    return GetResourceDataPath(Application::Platform(), Application::IsMobilePlatform(),
                               Application::PersistentDataPath(), Application::StreamingAssetsPath());
}

std::string GetResourceDataPath(RuntimePlatform platform, bool mobile, std::string_view persistentRoot,
                                std::string_view streamingRoot) {
    if (platform == RuntimePlatform::IPhone) {
        return ResourceRoot(persistentRoot, mobile ? "ploxa6/electronic/ios" : "ploxa6/ios");
    }
    if (platform == RuntimePlatform::Android && mobile)
        return ResourceRoot(persistentRoot, "ploxa6/electronic/android");
    return std::string(mobile ? persistentRoot : streamingRoot) + "/";
}

std::string AppContentPath() {
    switch (Application::Platform()) {
        case RuntimePlatform::IPhone:
            return Application::DataPath() + "/Raw/";
        case RuntimePlatform::Android:
            return "jar:file://" + Application::DataPath() + "!/assets/";
        case RuntimePlatform::Desktop:
            break;
    }
    return Application::DataPath() + "/StreamingAssets/";
}

bool FileExists(std::string_view path) { return Files::Exists(path); }
std::string ReadFile(std::string_view path) { return Files::Exists(path) ? Files::ReadText(path) : ""; }
std::string GetFileText(std::string_view path) { return ReadFile(path); }

std::vector<std::string> GetFileList(std::string_view file) {
    const std::string text = ReadFile(DataPath().append(file));
    const auto lines = SplitLines(text);
    return {lines.begin(), lines.end()};
}

void SaveFile(std::string_view path, std::string_view content) { Files::Replace(path, content); }

void CreatFolder(std::string_view path) { Files::CreateFolder(path); }

void RemoveFile(std::string_view path, bool recursive) {
    // Scripts name folders with a trailing "/", which would have a link's target emptied in the link's place.
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    struct stat status;
    if (path.find('\0') != path.npos || lstat(std::string(path).c_str(), &status) != 0) return;
    if (S_ISLNK(status.st_mode)) {
        if (Files::FolderExists(path)) Files::Delete(path);
    } else if (S_ISDIR(status.st_mode)) {
        Files::DeleteFolder(path, recursive);
    }
}

void DeleteFile(std::string_view path) {
    try {
        if (IsOrdinaryFolder(path)) {
            Files::DeleteFolder(path);
        } else if (Files::Exists(path)) {
            Files::Delete(path);
        }
    } catch (const IOException&) {
        // Scripts tidy up with this and have no use for the failure.
    }
}

bool IsEnCodeFile(std::string_view filename) {
    constexpr std::array Folders = {"App/", "Logic/", "NetWork/", "View/"};
    return std::ranges::any_of(Folders, [&](const char* folder) { return filename.starts_with(folder); });
}

std::string GetImageURL(std::string_view url) {
    return MadeFolder(Application::PersistentDataPath(), "image") + GetMD5String(url) + ".png";
}

std::string GetImagePath(std::string_view url) {
    const std::string cached = GetImageURL(url);
    return Files::Exists(cached) ? "file://" + cached : std::string(url);
}

void SaveTexture2D(std::string_view url, std::optional<ByteView> bytes) {
    if (!bytes) return;
    // Synced, because a picture that a power cut left empty would never be replaced.
    if (const std::string cached = GetImageURL(url); !Files::Exists(cached)) Files::Replace(cached, *bytes);
}

std::string WebPicturePath(std::string_view url) { return DataPath() + GetStrHashCode(url) + ".jpg"; }

namespace {

std::string RecordOf(const std::string& path) { return path + ".url"; }

// One lock for each cached file that is being written or read, since icons are written on the worker pool: two
// addresses of one file written at once would otherwise leave one's picture under the other's record.
class CacheFileLocks {
public:
    std::shared_ptr<std::mutex> For(const std::string& path) {
        const std::lock_guard lock(mutex);
        if (locks.size() > PruneFrom) std::erase_if(locks, [](const auto& entry) { return entry.second.expired(); });
        auto& entry = locks[path];
        auto held = entry.lock();
        if (!held) entry = held = std::make_shared<std::mutex>();
        return held;
    }

private:
    static constexpr size_t PruneFrom = 64;
    std::mutex mutex;
    std::unordered_map<std::string, std::weak_ptr<std::mutex>> locks;
};

}  // namespace

bool IsCachedFor(const std::string& path, std::string_view url) {
    try {
        const auto file = Slot<CacheFileLocks>().For(path);
        const std::lock_guard lock(*file);
        return Files::Exists(path) && Files::ReadText(RecordOf(path), url.size() + 1) == url;
    } catch (const IOException&) {
        return false;
    }
}

void CacheFor(const std::string& path, std::string_view url, ByteView bytes) {
    const auto file = Slot<CacheFileLocks>().For(path);
    const std::lock_guard lock(*file);
    Files::CreateFolder(Files::FolderOf(path));
    Files::Delete(RecordOf(path));
    Files::Replace(path, bytes);
    Files::Replace(RecordOf(path), url);
}

}  // namespace torvane::Util
