#include "base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/digest.h"
#include "base/errors.h"
#include "base/scope_exit.h"
#include "base/text.h"

namespace torvane::Files {
namespace {

namespace fs = std::filesystem;

// ".tv-" + 16 random hex digits + "-" + 8 hex digits that check them + ".tmp". Scripts may write any name where the
// host writes, and a sweep must not take theirs for its own: no name of the older form ".<16 hex>.tmp", which anything
// could make, is ever deleted, and this one nothing makes by chance.
constexpr std::string_view TemporaryPrefix = ".tv-", TemporarySuffix = ".tmp";
constexpr size_t TemporaryHexDigits = 16, TemporaryCheckDigits = 8;
constexpr size_t TemporaryNameLength =
    TemporaryPrefix.size() + TemporaryHexDigits + 1 + TemporaryCheckDigits + TemporarySuffix.size();

std::string TemporaryCheck(std::string_view random) {
    return Sha256Hex(AsBytes("torvane temporary " + std::string(random))).substr(0, TemporaryCheckDigits);
}

[[noreturn]] void Fail(std::string_view action, std::string_view path, int code = errno) {
    throw IOException(fmt::format("Cannot {} '{}': {}", action, path, std::generic_category().message(code)), code);
}

// The system would stop reading at a NUL and so open another file than the one the caller checked.
std::string Checked(std::string_view path) {
    if (const size_t nul = path.find('\0'); nul != path.npos) Fail("use the path", path.substr(0, nul), EINVAL);
    return std::string(path);
}

std::optional<struct stat> Status(std::string_view path) {
    struct stat status;
    if (path.find('\0') != path.npos || stat(std::string(path).c_str(), &status) != 0) return std::nullopt;
    return status;
}

// A rename is on the disk only once its folder is.
void SyncFolderOf(std::string_view path) {
    const std::string folder = FolderOf(path);
    SyncFolder(folder.empty() ? "." : folder);
}

}  // namespace

StorageFault StorageFaultOf(const std::exception& error) {
    const auto* io = dynamic_cast<const IOException*>(&error);
    switch (io ? io->Code() : 0) {
        case ENOSPC:
        case EDQUOT:
            return StorageFault::Full;
        case EACCES:
        case EPERM:
        case EROFS:
            return StorageFault::Unwritable;
        default:
            return StorageFault::Other;
    }
}

std::string Combine(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    while (folder.ends_with('/')) folder.remove_suffix(1);
    while (name.starts_with('/')) name.remove_prefix(1);
    return fmt::format("{}/{}", folder, name);
}

std::string FullPath(std::string_view path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(Checked(path), error);
    if (error) Fail("resolve", path, error.value());
    std::string full = absolute.lexically_normal().string();
    while (full.size() > 1 && full.ends_with('/')) full.pop_back();
    return full;
}

std::string FolderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == path.npos ? "" : std::string(path.substr(0, std::max<size_t>(slash, 1)));
}

std::string NameOf(std::string_view path) { return std::string(path.substr(path.rfind('/') + 1)); }

std::string StemOf(std::string_view path) {
    const std::string name = NameOf(path);
    return name.substr(0, name.rfind('.'));
}

std::string ExtensionOf(std::string_view path) { return NameOf(path).substr(StemOf(path).size()); }

std::optional<std::string> Inside(std::string_view folder, std::string_view relative) {
    if (relative.starts_with('/') || relative.find('\0') != relative.npos) return std::nullopt;
    const std::string root = Combine(FullPath(folder), "");
    std::string path = FullPath(root + std::string(relative));
    if (path.size() <= root.size() || !path.starts_with(root)) return std::nullopt;
    return path;
}

bool Exists(std::string_view path) {
    const auto status = Status(path);
    return status && S_ISREG(status->st_mode);
}

bool FolderExists(std::string_view path) {
    const auto status = Status(path);
    return status && S_ISDIR(status->st_mode);
}

bool IsSameFile(std::string_view a, std::string_view b) {
    const auto first = Status(a), second = Status(b);
    return first && second && first->st_dev == second->st_dev && first->st_ino == second->st_ino;
}

uint64_t Length(std::string_view path) {
    std::error_code error;
    const uint64_t length = fs::file_size(Checked(path), error);
    if (error) Fail("measure", path, error.value());
    return length;
}

Bytes Read(std::string_view path, uint64_t limit) {
    File file(path, File::Mode::Read);
    const uint64_t length = file.Length();
    if (length > limit) Fail("read", path, EFBIG);
    Bytes content(length);
    content.resize(file.Read(content));
    return content;
}

std::string ReadText(std::string_view path, uint64_t limit) {
    const Bytes content = Read(path, limit);
    return DecodeUtf8(AsBytes(WithoutByteOrderMark(AsText(content))));
}

void Replace(std::string_view path, ByteView content, Durability durability) {
    const std::string temporary = TemporaryBeside(path);
    bool moved = false;
    const ScopeExit discard([&] {
        if (!moved) unlink(temporary.c_str());
    });
    try {
        File file(temporary, File::Mode::Truncate);
        file.Write(content);
        if (durability == Durability::Synced) file.Sync();
        file.Close();
    } catch (const IOException& error) {
        throw IOException(ReplaceAll(error.what(), temporary, path), error.Code());
    }
    Move(temporary, path);
    moved = true;
    if (durability == Durability::Synced) SyncFolderOf(path);
}

std::string TemporaryBeside(std::string_view path) {
    const std::string random = ToHex(RandomBytes(TemporaryHexDigits / 2));
    return Combine(FolderOf(Checked(path)),
                   fmt::format("{}{}-{}{}", TemporaryPrefix, random, TemporaryCheck(random), TemporarySuffix));
}

bool IsTemporary(std::string_view name) {
    if (name.size() != TemporaryNameLength || !name.starts_with(TemporaryPrefix) || !name.ends_with(TemporarySuffix)) {
        return false;
    }
    const std::string_view random = name.substr(TemporaryPrefix.size(), TemporaryHexDigits);
    const std::string_view check = name.substr(TemporaryPrefix.size() + TemporaryHexDigits + 1, TemporaryCheckDigits);
    return name[TemporaryPrefix.size() + TemporaryHexDigits] == '-' && IsHex(random, TemporaryHexDigits) &&
           check == TemporaryCheck(random);
}

// One descriptor at a time, whatever the depth: a folder's entries are read whole and its descriptor closed before the
// walk goes down by name, and it comes back up by "..", making sure that it came back to where it was. A path is never
// built, so a tree too deep for one is swept too. Links are not followed: what they point at is not this folder's.
size_t DeleteTemporaries(std::string_view folder) {
    struct Level {
        std::vector<std::string> folders;  // still to walk
        dev_t device;
        ino_t inode;
    };
    size_t deleted = 0;
    // Takes the folder's temporaries away and gives what is below it.
    const auto read = [&](int descriptor) {
        Level level{};
        struct stat status;
        if (fstat(descriptor, &status) != 0) Fail("list", folder);
        level.device = status.st_dev;
        level.inode = status.st_ino;
        const int reading = dup(descriptor);
        DIR* entries = reading < 0 ? nullptr : fdopendir(reading);
        if (!entries) {
            if (reading >= 0) close(reading);
            Fail("list", folder);
        }
        const ScopeExit closeEntries([&] { closedir(entries); });
        while (const dirent* entry = readdir(entries)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN && fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                level.folders.emplace_back(name);
            } else if (type == DT_REG && IsTemporary(name) && unlinkat(descriptor, entry->d_name, 0) == 0) {
                ++deleted;
            }
        }
        return level;
    };

    // The folder itself may be reached through a link; what lies in it is not followed.
    int descriptor = open(Checked(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT) return 0;
        Fail("list", folder);
    }
    const ScopeExit closeLast([&] { close(descriptor); });
    std::vector<Level> levels;
    levels.push_back(read(descriptor));
    while (!levels.empty()) {
        if (levels.back().folders.empty()) {
            levels.pop_back();
            if (levels.empty()) break;
            const int up = openat(descriptor, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (up < 0) Fail("list", folder);
            close(std::exchange(descriptor, up));
            struct stat status;
            if (fstat(descriptor, &status) != 0 || status.st_dev != levels.back().device ||
                status.st_ino != levels.back().inode) {
                Fail("list", folder, ESTALE);
            }
            continue;
        }
        const std::string name = std::move(levels.back().folders.back());
        levels.back().folders.pop_back();
        // A folder that went away, or that may not be read, has nothing to sweep.
        const int down = openat(descriptor, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (down < 0) continue;
        close(std::exchange(descriptor, down));
        levels.push_back(read(descriptor));
    }
    return deleted;
}

void Move(std::string_view from, std::string_view to) {
    if (rename(Checked(from).c_str(), Checked(to).c_str()) == 0) return;
    const int code = errno;
    Fail(fmt::format("move '{}' to", from), to, code);
}

void Copy(std::string_view from, std::string_view to) {
    File source(from, File::Mode::Read);
    File target(to, File::Mode::Truncate);
    Bytes block(64 * 1024);
    while (const size_t count = source.Read(block)) target.Write(ByteView(block).first(count));
    target.Close();
}

void Sync(std::string_view path) {
    File file(path, File::Mode::Read);
    file.Sync();
    file.Close();
}

void SyncFolder(std::string_view path) {
    const int descriptor = open(Checked(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) Fail("open the folder", path);
    const ScopeExit closed([&] { close(descriptor); });
    if (fsync(descriptor) != 0 && errno != EINVAL && errno != ENOTSUP) Fail("sync the folder", path);
}

void CreateFolder(std::string_view path) {
    std::error_code error;
    fs::create_directories(Checked(path), error);
    if (error) Fail("create the folder", path, error.value());
}

void Delete(std::string_view path) {
    if (unlink(Checked(path).c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) Fail("delete", path);
}

void DeleteFolder(std::string_view path, bool recursive) {
    const std::string folder = Checked(path);
    std::error_code error;
    if (recursive) {
        fs::remove_all(folder, error);
    } else if (rmdir(folder.c_str()) != 0) {
        error.assign(errno, std::generic_category());
    }
    if (error && error.value() != ENOENT) Fail("delete the folder", path, error.value());
}

bool DeleteFolderIfEmpty(std::string_view path) {
    if (rmdir(Checked(path).c_str()) == 0) return true;
    if (errno == ENOTEMPTY || errno == EEXIST || errno == ENOENT || errno == ENOTDIR) return false;
    Fail("delete the folder", path);
}

std::vector<std::string> List(std::string_view folder, bool recursive) {
    std::vector<std::string> names;
    if (!FolderExists(Checked(folder))) return names;
    const std::string root = Combine(folder, "");
    std::error_code error;
    for (fs::recursive_directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
        if (!recursive) entry.disable_recursion_pending();
        std::error_code vanished;
        if (entry->is_regular_file(vanished)) names.push_back(entry->path().native().substr(root.size()));
    }
    if (error) Fail("list", folder, error.value());
    std::sort(names.begin(), names.end());
    return names;
}

File::File(std::string_view path, Mode mode) : path(Checked(path)) {
    const int access = mode == Mode::Read ? O_RDONLY : O_WRONLY | O_CREAT | (mode == Mode::Append ? O_APPEND : O_TRUNC);
    // Without O_NONBLOCK, opening a pipe would wait for its other end before it could be refused.
    descriptor = open(this->path.c_str(), access | O_CLOEXEC | O_NONBLOCK, 0600);
    if (descriptor < 0) Fail("open", path);
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        throw IOException(fmt::format("'{}' is not a regular file", path));
    }
}

File::File(File&& other) noexcept : path(std::move(other.path)), descriptor(std::exchange(other.descriptor, -1)) {}

File& File::operator=(File&& other) noexcept {
    File taken(std::move(other));
    std::swap(path, taken.path);
    std::swap(descriptor, taken.descriptor);
    return *this;
}

File::~File() {
    if (descriptor >= 0) close(descriptor);
}

uint64_t File::Length() const {
    struct stat status;
    if (fstat(descriptor, &status) != 0) Fail("measure", path);
    return status.st_size;
}

size_t File::Read(std::span<uint8_t> buffer) {
    size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t count = read(descriptor, buffer.data() + filled, buffer.size() - filled);
        if (count == 0) break;
        if (count < 0 && errno != EINTR) Fail("read", path);
        if (count > 0) filled += count;
    }
    return filled;
}

size_t File::ReadAt(uint64_t offset, std::span<uint8_t> buffer) {
    size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t count =
            pread(descriptor, buffer.data() + filled, buffer.size() - filled, static_cast<off_t>(offset + filled));
        if (count == 0) break;
        if (count < 0 && errno != EINTR) Fail("read", path);
        if (count > 0) filled += count;
    }
    return filled;
}

void File::Write(ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t count = write(descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno != EINTR) Fail("write", path);
        if (count > 0) bytes = bytes.subspan(count);
    }
}

void File::Shorten(uint64_t length) {
    if (ftruncate(descriptor, static_cast<off_t>(length)) != 0) Fail("shorten", path);
}

void File::Sync() {
    if (fsync(descriptor) != 0) Fail("sync", path);
}

void File::Close() {
    if (descriptor >= 0 && close(std::exchange(descriptor, -1)) != 0) Fail("close", path);
}

}  // namespace torvane::Files
