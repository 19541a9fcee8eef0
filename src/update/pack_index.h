// Packs: ZIP files beside a release that deliver many of its files in one request. Plain functions.
//
// Neither packs nor their indexes are signed. They only ever save requests: what comes out of one is checked against
// the release, and whatever is wrong with one sends its files to the single-file transfer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "update/manifest.h"

namespace torvane::DirectHotUpdateManager {

// 4 to 8 packs over every file that is not an optional game's.
inline constexpr std::string_view ResourcePackIndexFileName = "resource-packs.txt";
// 4 to 8 packs over every small file; older servers have the one pack without an index.
inline constexpr std::string_view SmallFilePackIndexFileName = "small-files-packs.txt";
inline constexpr std::string_view SmallFilePackFileName = "small-files.zip";

inline constexpr uint64_t MaxPackIndexBytes = 16 << 20;
inline constexpr uint64_t SmallFileThresholdBytes = 65536;

inline bool IsSmall(const ResourceFile& file) { return file.Length <= SmallFileThresholdBytes; }

// Whether so much is missing that packs are worth asking for.
bool ShouldTryResourcePacks(std::span<const ResourceFile> missing, std::span<const ResourceFile> included);
bool ShouldTrySmallFilePack(std::span<const ResourceFile> missingSmallFiles);

// The most that an honest pack of this release can take, and the most of that for its list of entries.
uint64_t MaxPackBytes(const Manifest& manifest);
uint64_t MaxPackDirectoryBytes(const Manifest& manifest);

struct SmallFilePackDescriptor {
    std::string FileName;
    std::string Sha256;  // lower case
    uint64_t PackedLength = 0;
    int ManifestFileCount = 0;
    std::vector<ResourceFile> Files;  // those of its files that are missing
};
using PackList = std::vector<SmallFilePackDescriptor>;

// The packs that hold a file of `missing`, by name. An index must be of this manifest and list each file of its scope
// once: every `included` file, or every small one.
std::optional<PackList> TryParseResourcePackIndex(std::string_view text, const Manifest& manifest,
                                                  std::span<const ResourceFile> included,
                                                  std::span<const ResourceFile> missing, std::string& error);
std::optional<PackList> TryParseSmallFilePackIndex(std::string_view text, const Manifest& manifest,
                                                   std::span<const ResourceFile> missing, std::string& error);

}  // namespace torvane::DirectHotUpdateManager
