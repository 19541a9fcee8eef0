// `Util`: the root paths, files and the picture cache. A file is replaced whole or not at all, and a failure is an
// IOException unless a comment says otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "engine/scene/application.h"

namespace torvane::Util {

// The resource root, with a final "/": on a phone a writable folder, made if missing; elsewhere the packaged content.
std::string DataPath();
std::string GetResourceDataPath(RuntimePlatform platform, bool mobile, std::string_view persistentRoot,
                                std::string_view streamingRoot);
// The address of the packaged content, as the platform spells it.
std::string AppContentPath();

bool FileExists(std::string_view path);
// "" for a missing file.
std::string ReadFile(std::string_view path);
std::string GetFileText(std::string_view path);
// The lines of a file below `DataPath`; none when it is missing.
std::vector<std::string> GetFileList(std::string_view file);
void SaveFile(std::string_view path, std::string_view content);

void CreatFolder(std::string_view path);
// Deletes a folder, and leaves a file alone.
void RemoveFile(std::string_view path, bool recursive);
// Deletes a file, or an ordinary folder (not hidden, read-only or a link) with all it holds. Never raises.
void DeleteFile(std::string_view path);

bool IsEnCodeFile(std::string_view filename);

// Where the picture of that address is cached, whether or not it is there.
std::string GetImageURL(std::string_view url);
// The "file://" address of the cached picture, or `url` when there is none.
std::string GetImagePath(std::string_view url);
// Caches a picture. One that is cached already stays.
void SaveTexture2D(std::string_view url, std::optional<ByteView> bytes);

// Where a picture fetched from `url` is kept in `DataPath`, named by a 32-bit hash of it, which many URLs share.
std::string WebPicturePath(std::string_view url);
// So a record beside each such file ("<file>.url") names the URL that filled it, and a file without its record, or
// with another URL's, is never served. Never raises.
bool IsCachedFor(const std::string& path, std::string_view url);
// Writes the file and then its record, both through renames: half a file would otherwise count as cached for good.
// Writers and readers of one path, on any thread, take turns.
void CacheFor(const std::string& path, std::string_view url, ByteView bytes);

}  // namespace torvane::Util
