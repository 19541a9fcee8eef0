/*
 * Judges from sizes and counts whether packs are worth a request, and turns an index's text into
 * the list of packs to fetch. Both parsers lead to `TryParseIndex`, which checks the two header
 * lines, feeds the rest to an `IndexReader` and lets `Finish` judge the whole. A pack must be
 * declared before the first file line that names it. One refused line refuses the whole index:
 * `error` is set and no packs come back.
 */
#include "update/pack_index.h"

#include <fmt/core.h>

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "base/text.h"

namespace torvane::DirectHotUpdateManager {
namespace {

// `Finish` holds these against all declared packs, before it drops those with nothing to fetch.
constexpr size_t MinimumParallelSmallFilePacks = 4;
constexpr size_t MaximumParallelSmallFilePacks = 8;
constexpr size_t MinimumSmallFilePackFiles = 64;
constexpr uint64_t MinimumSmallFilePackBytes = 1 << 20;
constexpr uint64_t MinimumResourcePackDownloadBytes = 32 << 20;
constexpr double MinimumResourcePackCoverageRatio = 0.75;

// The two indexes share a grammar, and differ in their packs' names and in how a refusal is worded.
struct IndexKind {
    std::string_view packPrefix;
    std::string_view badHeader, badPack, badFile, badLine, badCoverage, emptyPack, nothingMissing;
};

constexpr IndexKind ResourcePacks{"resource-pack-",
                                  "invalid or stale resource-packs.txt header",
                                  "invalid resource pack entry at line ",
                                  "invalid resource file entry at line ",
                                  "invalid resource pack index line ",
                                  "resource pack count or manifest coverage mismatch",
                                  "empty resource pack: ",
                                  "resource pack index contains no missing files"};

constexpr IndexKind SmallFilePacks{"small-files-",
                                   "invalid or stale small-files-packs.txt header",
                                   "invalid pack entry at line ",
                                   "invalid packed file entry at line ",
                                   "invalid pack index line ",
                                   "pack count or manifest coverage mismatch",
                                   "empty small-file pack: ",
                                   "small-file pack index contains no missing files"};

// The name becomes part of a file name in the mirror.
bool IsSafePackName(std::string_view name, const IndexKind& kind) {
    // The length 3 keeps the NUL in the set of characters, as a view made from the bare literal
    // would end before it.
    return name.starts_with(kind.packPrefix) && name.ends_with(".zip") && !Contains(name, "..") &&
           name.find_first_of(std::string_view("/\\\0", 3)) == name.npos;
}

// Takes an index's lines one by one. Names and paths are matched ignoring case.
class IndexReader {
public:
    IndexReader(const IndexKind& kind, std::span<const ResourceFile> scope, std::span<const ResourceFile> missing)
        : kind(kind) {
        for (const ResourceFile& file : scope) unlisted.emplace(ToLower(file.RelativePath), nullptr);
        // A missing file outside the scope is passed over. The map keeps pointers into `missing`,
        // which must therefore outlive the reader.
        for (const ResourceFile& file : missing) {
            const auto found = unlisted.find(ToLower(file.RelativePath));
            if (found != unlisted.end()) found->second = &file;
        }
    }

    // Why the line is refused; empty when it is taken.
    std::string_view Take(std::string_view line) {
        if (line.empty()) return {};
        // The count fixes how many fields `Split` gives, so that `TakePack` can read up to
        // `fields[3]` and `TakeFile` up to `fields[2]`. A path with a `|` in it ends up as a bad
        // line.
        const auto separators = std::ranges::count(line, '|');
        if (separators == 3 && line.starts_with("Pack|")) return TakePack(Split(line, "|")) ? "" : kind.badPack;
        if (separators == 2 && line.starts_with("File|")) return TakeFile(Split(line, "|")) ? "" : kind.badFile;
        return kind.badLine;
    }

    std::optional<PackList> Finish(std::string& error) && {
        // Searching backwards finds the last declared pack that lists no file. `empty` points into
        // `packs`, so it has to be used before the erasing and sorting below.
        const auto empty =
            std::ranges::find(packs.rbegin(), packs.rend(), 0, &SmallFilePackDescriptor::ManifestFileCount);
        if (packs.size() < MinimumParallelSmallFilePacks || packs.size() > MaximumParallelSmallFilePacks ||
            !unlisted.empty()) {
            error = kind.badCoverage;
            return std::nullopt;
        }
        if (empty != packs.rend()) {
            error = fmt::format("{}{}", kind.emptyPack, empty->FileName);
            return std::nullopt;
        }
        // `ManifestFileCount` counts every file listed, `Files` only the missing ones. A pack of
        // 100 files that are all present passes the check above and is dropped here.
        std::erase_if(packs, [](const SmallFilePackDescriptor& pack) { return pack.Files.empty(); });
        if (packs.empty()) {
            error = kind.nothingMissing;
            return std::nullopt;
        }
        std::ranges::sort(packs, {}, &SmallFilePackDescriptor::FileName);
        return std::move(packs);
    }

private:
    // "Pack|name|SHA-256|length"
    bool TakePack(const std::vector<std::string_view>& fields) {
        const auto length = ParseInteger<int64_t>(fields[3]);
        if (!IsSafePackName(fields[1], kind) || !IsHex(fields[2], 64) || !length || *length <= 0) return false;
        // `packs.size()` is the place that the `push_back` below fills, so the two must stay
        // together. A second name that differs only in case is refused.
        if (!declared.emplace(ToLower(fields[1]), packs.size()).second) return false;
        packs.push_back({std::string(fields[1]), ToLower(fields[2]), static_cast<uint64_t>(*length)});
        return true;
    }

    // "File|pack name|path"
    bool TakeFile(const std::vector<std::string_view>& fields) {
        const auto place = declared.find(ToLower(fields[1]));
        const auto file = unlisted.find(ToLower(fields[2]));
        // A path drops out of the map once taken, so an unknown path and a repeated one are
        // refused alike, and `Finish` can read full coverage from an empty map.
        if (place == declared.end() || file == unlisted.end()) return false;
        SmallFilePackDescriptor& pack = packs[place->second];
        ++pack.ManifestFileCount;
        if (file->second) pack.Files.push_back(*file->second);
        unlisted.erase(file);
        return true;
    }

    const IndexKind& kind;
    PackList packs;
    std::unordered_map<std::string, size_t> declared;
    std::unordered_map<std::string, const ResourceFile*> unlisted;  // null for a file that is not missing
};

// Lines are cut one at a time: a table of them would be many times the size of a hostile index.
std::string_view TakeLine(std::string_view& rest) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    // The last line may lack its newline, and then size plus one is past the end. For "ab" that is
    // min(2, 3), which leaves `rest` empty and ends the parser's loop.
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    return Trim(line);
}

std::optional<PackList> TryParseIndex(const IndexKind& kind, std::string_view text, const Manifest& manifest,
                                      std::span<const ResourceFile> scope, std::span<const ResourceFile> missing,
                                      std::string& error) {
    const std::string plain = ReplaceAll(WithoutByteOrderMark(text), "\r", "");
    std::string_view rest = plain;
    if (std::ranges::count(rest, '\n') < 2 || TakeLine(rest) != "Version|1" ||
        !EqualsIgnoreCase(TakeLine(rest), "ManifestMd5|" + manifest.hash)) {
        error = kind.badHeader;
        return std::nullopt;
    }
    IndexReader reader(kind, scope, missing);
    for (size_t number = 3; !rest.empty(); ++number) {
        if (const std::string_view refusal = reader.Take(TakeLine(rest)); !refusal.empty()) {
            error = fmt::format("{}{}", refusal, number);
            return std::nullopt;
        }
    }
    return std::move(reader).Finish(error);
}

}  // namespace

// Both bounds must be met. With 40 MiB missing, 50 MiB included asks for 37.5 and passes, while 60
// MiB asks for 45 and fails.
bool ShouldTryResourcePacks(std::span<const ResourceFile> missing, std::span<const ResourceFile> included) {
    const uint64_t missingBytes = TotalLength(missing);
    return missingBytes >= MinimumResourcePackDownloadBytes &&
           static_cast<double>(missingBytes) >=
               MinimumResourcePackCoverageRatio * static_cast<double>(TotalLength(included));
}

bool ShouldTrySmallFilePack(std::span<const ResourceFile> missingSmallFiles) {
    return missingSmallFiles.size() >= MinimumSmallFilePackFiles &&
           TotalLength(missingSmallFiles) >= MinimumSmallFilePackBytes;
}

// For 1000 files of 100,000,000 bytes in all this gives 201,024,000 bytes.
uint64_t MaxPackBytes(const Manifest& manifest) {
    return 2 * TotalLength(manifest.files) + 1024 * manifest.files.size();
}

// The first term leaves room for the directories of bundles, which are archives too, near the pack's end.
uint64_t MaxPackDirectoryBytes(const Manifest& manifest) { return (1 << 20) + 1024 * manifest.files.size(); }

std::optional<PackList> TryParseResourcePackIndex(std::string_view text, const Manifest& manifest,
                                                  std::span<const ResourceFile> included,
                                                  std::span<const ResourceFile> missing, std::string& error) {
    return TryParseIndex(ResourcePacks, text, manifest, included, missing, error);
}

std::optional<PackList> TryParseSmallFilePackIndex(std::string_view text, const Manifest& manifest,
                                                   std::span<const ResourceFile> missing, std::string& error) {
    std::vector<ResourceFile> small;
    // The scope comes from the whole manifest and not from `missing`, because the index has to
    // list the small files that are already present too.
    std::ranges::copy_if(manifest.files, std::back_inserter(small), IsSmall);
    return TryParseIndex(SmallFilePacks, text, manifest, small, missing, error);
}

}  // namespace torvane::DirectHotUpdateManager
