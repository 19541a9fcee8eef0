#include "update/mirror.h"

#include <fmt/core.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "base/digest.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/for_each_on_threads.h"
#include "base/log.h"
#include "base/text.h"
#include "core/util_files.h"
#include "engine/scene/application.h"
#include "update/resource_cache.h"

namespace torvane::DirectHotUpdateManager {
namespace {

constexpr std::string_view PackTemporaryPrefix = ".hotupdate-";
// The paths of the releases that runs since the last commit began to place, one a line. A release cannot name it.
constexpr std::string_view PlacementRecordName = "hot_update_manifest.placed";
constexpr std::string_view PartialSuffixes[] = {PartialSuffix, ReusedSuffix};

std::string PlacementRecordPath() { return GetLocalPath(PlacementRecordName); }

std::vector<std::string> RecordedPlacements() {
    std::vector<std::string> paths;
    if (!Files::Exists(PlacementRecordPath())) return paths;
    const std::string record = Files::ReadText(PlacementRecordPath());
    for (const std::string_view line : SplitLines(record)) {
        if (SignedResourceRelease::IsSafePath(line)) paths.emplace_back(line);
    }
    return paths;
}

std::string ReadBoundedText(std::string_view path, size_t limit) {
    if (Files::Length(path) > limit) throw IOException("Signed resource metadata exceeds limit");
    return std::string(WithoutByteOrderMark(DecodeUtf8Strict(Files::Read(path, limit))));
}

std::string ReadCommittedEnvelope() {
    return ReadBoundedText(GetLocalPath(SignedResourceRelease::FileName), SignedResourceRelease::MaxEnvelopeBytes);
}

std::string ReadCommittedManifest() {
    return ReadBoundedText(GetLocalPath(ProductionResourceCache::ManifestName),
                           SignedResourceRelease::MaxManifestBytes);
}

bool HasReceipt(std::string_view platform) {
    return ProductionResourceCache::IsCommitted(Util::DataPath(), platform) && HasLocalPlatformResources(platform);
}

// A release that an interrupted update or a new configuration has made unfit to run still has its files in the mirror.
std::vector<ResourceFile> LastCommittedFiles(std::string_view platform) {
    if (auto committed = TryReadCommittedRelease(platform)) return std::move(committed->manifest.files);
    try {
        std::string error;
        return TryParseManifest(ReadCommittedManifest(), error).value_or(Manifest()).files;
    } catch (const Exception&) {
        return {};
    }
}

// The folders above a relative path, the innermost first.
std::vector<std::string> FoldersAbove(std::string_view relativePath) {
    std::vector<std::string> folders;
    for (auto folder = Files::FolderOf(relativePath); !folder.empty(); folder = Files::FolderOf(folder)) {
        folders.push_back(folder);
    }
    return folders;
}

// The innermost folder that is left.
std::string DeleteEmptyParentDirectories(std::string_view relativePath) {
    for (const std::string& folder : FoldersAbove(relativePath)) {
        if (!Files::DeleteFolderIfEmpty(GetLocalPath(folder))) return folder;
    }
    return "";
}

// Syncs the mirror's folders of `relativeFolders` ("" for the root), and the folders above the root up to the
// persistent data folder, where a first start created them.
void SyncFolders(const std::set<std::string>& relativeFolders) {
    for (const std::string& folder : relativeFolders) {
        if (const std::string path = GetLocalPath(folder); Files::FolderExists(path)) Files::SyncFolder(path);
    }
    const std::string top = Files::FullPath(Application::PersistentDataPath());
    for (std::string folder = Files::FolderOf(Files::FullPath(Util::DataPath())); folder.starts_with(top);
         folder = Files::FolderOf(folder)) {
        Files::SyncFolder(folder);
        if (folder == top) break;
    }
}

void DeletePackTemps(const std::function<bool(const std::string& path)>& isKept) {
    try {
        for (const std::string& name : Files::List(Util::DataPath())) {
            const std::string path = GetLocalPath(name);
            if (name.starts_with(PackTemporaryPrefix) && name.ends_with(".zip") && !isKept(path)) Files::Delete(path);
        }
    } catch (const IOException& error) {
        Log::Warning(fmt::format("Failed to clean stale hot-update pack temp files: {}", error.what()));
    }
}

}  // namespace

std::string GetLocalPath(std::string_view relativePath) { return Files::Combine(Util::DataPath(), relativePath); }

std::string PrepareTemporaryPath(const ResourceFile& file) {
    std::string path = GetLocalPath(file.RelativePath);
    Files::CreateFolder(Files::FolderOf(path));
    return path.append(PartialSuffix);
}

std::string PackTemporaryPath(const Manifest& manifest, std::string_view packName) {
    return GetLocalPath(fmt::format("{}{}-{}", PackTemporaryPrefix, manifest.hash, packName));
}

uint64_t GetFileLength(std::string_view path) { return Files::Exists(path) ? Files::Length(path) : 0; }

bool MatchesSignedFile(std::string_view path, const ResourceFile& file) {
    try {
        return Files::Exists(path) && Files::Length(path) == file.Length &&
               EqualsIgnoreCase(Sha256HexOfFile(path), file.Sha256);
    } catch (const IOException&) {
        return false;
    }
}

bool ReplaceFileIfSigned(std::string_view path, const ResourceFile& file) {
    if (!MatchesSignedFile(path, file)) return false;
    // The receipt vouches for the file, so its content has to outlast a power cut before its name does.
    Files::Sync(path);
    Files::Move(path, GetLocalPath(file.RelativePath));
    return true;
}

bool TryReuseLegacyFile(const ResourceFile& file, std::string_view expectedTarget) {
    const std::string source = fmt::format("{}/{}{}", Application::PersistentDataPath(),
                                           expectedTarget == "iOS" ? "ploxa6/ios/" : "", file.RelativePath);
    if (!MatchesSignedFile(source, file)) return false;
    const std::string copy = GetLocalPath(file.RelativePath).append(ReusedSuffix);
    try {
        Files::CreateFolder(Files::FolderOf(copy));
        Files::Copy(source, copy);
        if (ReplaceFileIfSigned(copy, file)) return true;
    } catch (const IOException&) {
        // The file is then downloaded like any other.
    }
    Files::Delete(copy);
    return false;
}

bool HasLocalPlatformResources(std::string_view expectedTarget) {
    try {
        return std::ranges::all_of(RequiredFiles, [](auto path) { return Files::Exists(GetLocalPath(path)); }) &&
               Trim(Files::ReadText(GetLocalPath(AssetBundleTargetMarkerFileName))) == expectedTarget;
    } catch (const IOException&) {
        return false;
    }
}

bool IsCommittedRelease(const BoundRelease& bound, std::string_view platform) {
    try {
        return HasReceipt(platform) && ReadCommittedEnvelope() == bound.envelope &&
               ReadCommittedManifest() == bound.manifest.text;
    } catch (const Exception&) {
        return false;
    }
}

std::optional<BoundRelease> TryReadCommittedRelease(std::string_view platform) {
    try {
        if (!HasReceipt(platform)) return std::nullopt;
        std::string envelope = ReadCommittedEnvelope();
        auto release = SignedResourceRelease::Verify(envelope, platform, *ProductionNetworkConfig::Require());
        Manifest manifest = BindManifest(release, ReadCommittedManifest());
        return BoundRelease{std::move(envelope), std::move(release), std::move(manifest)};
    } catch (const std::exception& error) {
        Log::Warning("Signed resource cache rejected: " + KindOf(error));
        if (const std::string reason = ReasonOf(error); !reason.empty()) {
            Log::Warning("Signed resource cache refused: " + reason);
        }
        return std::nullopt;
    }
}

void CommitManifest(const BoundRelease& bound, std::string_view expectedTarget) {
    // Every file was synced before it was renamed into place; now the names that the renames and new folders made.
    std::set<std::string> folders = {""};
    for (const ResourceFile& file : bound.manifest.files) {
        for (std::string& folder : FoldersAbove(file.RelativePath)) folders.insert(std::move(folder));
    }
    SyncFolders(folders);
    Files::Replace(GetLocalPath(ProductionResourceCache::ManifestName), bound.manifest.text);
    Files::Replace(GetLocalPath("hot_update_manifest.md5"), bound.manifest.hash);
    Files::Replace(GetLocalPath("version.txt"), bound.manifest.version);
    Files::Replace(GetLocalPath(SignedResourceRelease::FileName), bound.envelope);
    ProductionResourceCache::Commit(Util::DataPath(), expectedTarget, bound.manifest.text);
}

void RecordPlacements(const Manifest& newer) {
    const bool exists = Files::Exists(PlacementRecordPath());
    std::vector<std::string> paths = RecordedPlacements();
    std::unordered_set<std::string> recorded(paths.begin(), paths.end());
    const size_t before = paths.size();
    for (const ResourceFile& file : newer.files) {
        if (recorded.insert(file.RelativePath).second) paths.push_back(file.RelativePath);
    }
    if (!exists || paths.size() > before) Files::Replace(PlacementRecordPath(), Join(paths, "\n"));
}

void ForgetPlacements() { Files::Delete(PlacementRecordPath()); }

void FinishForgettingPlacements(std::string_view platform) {
    if (Files::Exists(PlacementRecordPath()) && ProductionResourceCache::IsCommitted(Util::DataPath(), platform)) {
        ForgetPlacements();
    }
}

std::vector<std::string> ObsoletePaths(const Manifest& newer, std::string_view platform) {
    std::unordered_set<std::string> kept;
    std::unordered_map<std::string, std::string> folded;
    for (const ResourceFile& file : newer.files) {
        kept.insert(file.RelativePath);
        folded.emplace(FoldName(file.RelativePath), file.RelativePath);
    }
    // Another spelling of a new path is a file of its own where the disk tells them apart, and the new file itself
    // where the disk takes them for one.
    const auto isApart = [&](const std::string& path) {
        const auto same = folded.find(FoldName(path));
        return same == folded.end() || (Files::Exists(GetLocalPath(path)) &&
                                        !Files::IsSameFile(GetLocalPath(path), GetLocalPath(same->second)));
    };
    std::vector<std::string> obsolete;
    const auto consider = [&](const std::string& path) {
        if (SignedResourceRelease::IsSafePath(path) && kept.insert(path).second && isApart(path)) {
            obsolete.push_back(path);
        }
    };
    for (const ResourceFile& file : LastCommittedFiles(platform)) consider(file.RelativePath);
    for (const std::string& path : RecordedPlacements()) consider(path);
    return obsolete;
}

std::vector<std::string> PathsInTheWay(std::span<const std::string> obsolete, const Manifest& newer) {
    if (obsolete.empty()) return {};
    std::unordered_set<std::string> files, folders;
    for (const ResourceFile& file : newer.files) {
        const std::string path = FoldName(file.RelativePath);
        files.insert(path);
        for (std::string& folder : FoldersAbove(path)) folders.insert(std::move(folder));
    }
    std::vector<std::string> inTheWay;
    for (const std::string& path : obsolete) {
        const std::string name = FoldName(path);
        const auto becomesFile = [&](const std::string& folder) { return files.contains(folder); };
        if (folders.contains(name) || std::ranges::any_of(FoldersAbove(name), becomesFile)) inTheWay.push_back(path);
    }
    return inTheWay;
}

void DeleteObsoleteLocalFiles(std::span<const std::string> relativePaths) {
    std::set<std::string> changed;
    for (const std::string& relativePath : relativePaths) {
        if (const std::string path = GetLocalPath(relativePath); Files::Exists(path)) Files::Delete(path);
        DeletePartialFiles(relativePath);
        changed.insert(DeleteEmptyParentDirectories(relativePath));
    }
    // A deletion that a power cut undid would bring back a file that nothing then knows of.
    SyncFolders(changed);
}

void DeletePartialFiles(std::string_view relativePath) {
    for (const std::string_view suffix : PartialSuffixes) {
        if (const std::string path = GetLocalPath(relativePath) + std::string(suffix); Files::Exists(path)) {
            Files::Delete(path);
        }
    }
}

void DeletePartialFiles(std::span<const ResourceFile> files) {
    std::vector<std::string> paths;
    for (const ResourceFile& file : files) {
        for (const std::string_view suffix : PartialSuffixes)
            paths.push_back(GetLocalPath(file.RelativePath) + std::string(suffix));
    }
    std::vector<std::exception_ptr> failures(paths.size());
    ForEachOnThreads(paths.size(), [&](size_t i) {
        try {
            if (Files::Exists(paths[i])) Files::Delete(paths[i]);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    });
    for (const auto& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

void CleanupStalePackTemps(const Manifest* keep) {
    DeletePackTemps([&](const std::string& path) {
        return keep && ToLower(path).starts_with(ToLower(PackTemporaryPath(*keep, "")));
    });
}

void CleanupUnlistedPackTemps(const Manifest& manifest, const PackList& packs) {
    DeletePackTemps([&](const std::string& path) {
        return std::ranges::any_of(
            packs, [&](const auto& pack) { return path == PackTemporaryPath(manifest, pack.FileName); });
    });
}

}  // namespace torvane::DirectHotUpdateManager
