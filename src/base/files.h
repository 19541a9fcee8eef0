// Files and folders. Paths are UTF-8 texts with "/" separators. Every failure is an IOException that names the path;
// a path that holds a NUL is refused. Any thread may call.
#pragma once

#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace torvane::Files {

inline constexpr uint64_t NoLimit = std::numeric_limits<uint64_t>::max();

// Whether a write reaches the disk before it returns. Files that decide trust or hold a player's data are synced.
enum class Durability { Synced, Cached };

// What kept the storage from doing what was asked, as far as the player can act on it: free space, or give the app the
// right to write (a folder of another owner, a read-only disk).
enum class StorageFault { Other, Full, Unwritable };
// Of an IOException raised here; any other error is `Other`.
StorageFault StorageFaultOf(const std::exception& error);

// `folder` and `name` with exactly one separator between them.
std::string Combine(std::string_view folder, std::string_view name);
// The absolute path without "." and ".." segments. Links are not followed.
std::string FullPath(std::string_view path);
std::string FolderOf(std::string_view path);
std::string NameOf(std::string_view path);
// The name without its last extension, and that extension with its dot ("" when there is none).
std::string StemOf(std::string_view path);
std::string ExtensionOf(std::string_view path);
// `folder` combined with `relative`, or nothing when that is the folder itself or lies outside it.
std::optional<std::string> Inside(std::string_view folder, std::string_view relative);

// Whether a regular file, or a folder, is at `path`. These two never raise.
bool Exists(std::string_view path);
bool FolderExists(std::string_view path);
uint64_t Length(std::string_view path);
// Whether both paths lead to one file, as two spellings do on a disk that ignores case. False when either is missing.
bool IsSameFile(std::string_view a, std::string_view b);

// The whole of a regular file. One longer than `limit` is refused before it is read.
Bytes Read(std::string_view path, uint64_t limit = NoLimit);
// The file as text: without a byte-order mark, invalid sequences replaced.
std::string ReadText(std::string_view path, uint64_t limit = NoLimit);

// Replaces the file through a temporary name and a rename, so that it is wholly old or wholly new at every moment.
// The folder must exist. The file is readable by its owner alone.
void Replace(std::string_view path, ByteView content, Durability durability = Durability::Synced);
inline void Replace(std::string_view path, std::string_view text, Durability durability = Durability::Synced) {
    Replace(path, AsBytes(text), durability);
}
// A fresh temporary name in the folder of `path`, of the kind that `IsTemporary` knows, for a file that becomes `path`
// by a rename once it is whole. Each call gives another, so two writers of one file never share one.
std::string TemporaryBeside(std::string_view path);
// Whether that is one of the temporary names of `TemporaryBeside`, which a crash may have left behind: ".tv-", 16 hex
// digits, "-", 8 hex digits that only this code gives those 16, and ".tmp".
bool IsTemporary(std::string_view name);
// Deletes those temporaries in the folder and at any depth below it, and gives their number. Only for when nothing
// can be writing there: at a start, before anything is written. It holds one descriptor, however deep the tree.
size_t DeleteTemporaries(std::string_view folder);
// One rename, over an existing target.
void Move(std::string_view from, std::string_view to);
// Streams the file over the target, which is not whole until this returns.
void Copy(std::string_view from, std::string_view to);

// Makes what was written to the file durable, so that a power cut keeps it whole. Its name is durable only once its
// folder is synced after the file was created or renamed there.
void Sync(std::string_view path);
// Makes the names in the folder durable: what was created, renamed or deleted there. A file system that cannot sync a
// folder keeps its names in order without it.
void SyncFolder(std::string_view path);

// Creates the folder and its parents where they are missing.
void CreateFolder(std::string_view path);
// Deleting what is not there is no failure.
void Delete(std::string_view path);
void DeleteFolder(std::string_view path, bool recursive = true);
// False when the folder is missing or holds anything.
bool DeleteFolderIfEmpty(std::string_view path);

// The files in a folder, or at any depth below it, as sorted paths relative to it. A missing folder has none.
std::vector<std::string> List(std::string_view folder, bool recursive = false);

// An open file, for what is too large to hold in memory or arrives in pieces.
class File {
public:
    enum class Mode { Read, Truncate, Append };

    File(std::string_view path, Mode mode);
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    uint64_t Length() const;
    // Fills `buffer` as far as the file goes and returns the number of bytes read.
    size_t Read(std::span<uint8_t> buffer);
    // The same from `offset` on, wherever the last read ended.
    size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer);
    void Write(ByteView bytes);
    // Drops what lies beyond `length`.
    void Shorten(uint64_t length);
    void Sync();
    // Closes now, so that a failure to do so is seen.
    void Close();

private:
    std::string path;
    int descriptor = -1;
};

}  // namespace torvane::Files
