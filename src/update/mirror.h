// The local mirror of the release, in `Util::DataPath`. Main thread only, except for the functions on single files.
//
// A file of the release changes only by the rename of a copy that has matched its signed digest, and the receipt is
// gone from before the first such rename until after the last. So wherever the process dies, the mirror is either
// wholly one release or known to be unfinished.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "update/manifest.h"
#include "update/pack_index.h"
#include "update/signed_release.h"

namespace torvane::DirectHotUpdateManager {

// A verified release with its bound manifest.
struct BoundRelease {
    std::string envelope;  // as received
    SignedResourceRelease release;
    Manifest manifest;
};

std::string GetLocalPath(std::string_view relativePath);
// Where a file is gathered until it has been checked. The folder is created.
std::string PrepareTemporaryPath(const ResourceFile& file);
// Where a pack is gathered. The name ties it to the manifest, so that a later run of the same one can resume it.
std::string PackTemporaryPath(const Manifest& manifest, std::string_view packName);
// 0 for a missing file.
uint64_t GetFileLength(std::string_view path);

// A file that cannot be read does not match.
bool MatchesSignedFile(std::string_view path, const ResourceFile& file);
// Puts the file at `path` in the place of `file` if it matches.
bool ReplaceFileIfSigned(std::string_view path, const ResourceFile& file);
// Takes the file from where older versions of the app kept their resources, if it is there and matches.
bool TryReuseLegacyFile(const ResourceFile& file, std::string_view expectedTarget);

// Whether the files that every release holds are there, and were built for this target.
bool HasLocalPlatformResources(std::string_view expectedTarget);
// The committed release, if it verifies under the current configuration. Its files are not looked at.
std::optional<BoundRelease> TryReadCommittedRelease(std::string_view platform);
// Whether `bound` is the committed release, to the byte. Its files are not looked at either.
bool IsCommittedRelease(const BoundRelease& bound, std::string_view platform);
// Records that the mirror now holds `bound`. The receipt is written last, once the names of all the files that it
// vouches for are durable.
void CommitManifest(const BoundRelease& bound, std::string_view expectedTarget);

// Writes down, before a run places anything, the paths of `newer` beside those that unfinished runs before it wrote
// down, so that the next commit knows all that they may have left. Writes nothing when they are all there already.
void RecordPlacements(const Manifest& newer);
// The commit calls this once its receipt is durable: the record is needed until then, for the release it replaces may
// stand in the way of the next.
void ForgetPlacements();
// Finishes that, where a commit ended between its receipt and the record's deletion.
void FinishForgettingPlacements(std::string_view platform);

// The paths of the release that was last committed, and of those that runs since then began to place, which `newer`
// does not list. One that `newer` spells otherwise counts only where the disk holds it as a file of its own.
std::vector<std::string> ObsoletePaths(const Manifest& newer, std::string_view platform);
// Those of them that stand where `newer` needs a folder, or inside a folder where it needs a file.
std::vector<std::string> PathsInTheWay(std::span<const std::string> obsolete, const Manifest& newer);
// Deletes the files, their partial copies and the folders that this leaves empty, never the root.
void DeleteObsoleteLocalFiles(std::span<const std::string> relativePaths);
// Deletes what an unfinished transfer of the file left beside it.
void DeletePartialFiles(std::string_view relativePath);
// The same for every file of a release, a few at once.
void DeletePartialFiles(std::span<const ResourceFile> files);
// Deletes the packs that earlier runs left behind, except those of `keep`. A failure is only a warning.
void CleanupStalePackTemps(const Manifest* keep);
// The same for all but `packs`. An index is not signed, and could name other packs to every run until the disk is full.
void CleanupUnlistedPackTemps(const Manifest& manifest, const PackList& packs);

}  // namespace torvane::DirectHotUpdateManager
