// The manifest "update.txt": a release's version and its files, in the order they are handled. Plain functions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {
class SignedResourceRelease;
}

namespace torvane::DirectHotUpdateManager {

inline constexpr std::string_view ManifestFileName = "update.txt";

// The files that every release holds. The marker names the platform that the bundles were built for.
inline constexpr std::string_view AssetBundleTargetMarkerFileName = "assetbundle_build_target.txt";
inline constexpr std::string_view RequiredFiles[] = {"StreamingAssets", "lua/Logic/Game.lua",
                                                     AssetBundleTargetMarkerFileName};

struct ResourceFile {
    std::string RelativePath;
    std::string Sha256;  // as the release signs it; empty until the manifest is bound
    uint64_t Length = 0;
};

struct Manifest {
    std::string text;  // as received
    std::string hash;  // the MD5 of the text: it names the release in queries and pack indexes, and proves nothing
    std::string version;
    std::vector<ResourceFile> files;
};

// Checks the form alone.
std::optional<Manifest> TryParseManifest(std::string text, std::string& error);

// The manifest with each file's signed digest. IOException when it is malformed; InvalidDataException unless it is the
// text that `release` signs and lists exactly the release's files.
Manifest BindManifest(const SignedResourceRelease& release, std::string text);

// Whether the path stays inside the folder that it is joined to.
bool IsSafeRelativePath(std::string_view path);

// The suffixes that a file's name carries while it is gathered beside its place.
inline constexpr std::string_view PartialSuffix = ".hotdownload", ReusedSuffix = ".reuse.hotdownload";
// A phone's file systems hold names of up to 255 bytes. A release's own must leave room for the longer suffix.
inline constexpr size_t MaxNameBytes = 255 - ReusedSuffix.size();

uint64_t TotalLength(std::span<const ResourceFile> files);

}  // namespace torvane::DirectHotUpdateManager
