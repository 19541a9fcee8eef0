#include "update/manifest.h"

#include <fmt/core.h>

#include <algorithm>
#include <unordered_set>

#include "base/digest.h"
#include "base/errors.h"
#include "base/text.h"
#include "update/signed_release.h"

namespace torvane::DirectHotUpdateManager {
namespace {

constexpr std::string_view VersionPrefix = "Version|";

// "path|MD5|length". The MD5 is checked for its form only: the signed SHA-256 has taken its place.
std::optional<ResourceFile> ParseEntry(std::string_view line) {
    const auto fields = Split(line, "|");
    if (fields.size() != 3 || !IsSafeRelativePath(fields[0]) || !IsHex(fields[1], 32)) return std::nullopt;
    const auto length = ParseInteger<int64_t>(fields[2]);
    if (!length || *length < 0) return std::nullopt;
    return ResourceFile{.RelativePath = std::string(fields[0]), .Length = static_cast<uint64_t>(*length)};
}

}  // namespace

std::optional<Manifest> TryParseManifest(std::string text, std::string& error) {
    const std::string plain = ReplaceAll(text, "\r", "");
    const auto lines = Split(plain, "\n");
    if (lines.size() < 3 || !lines[0].starts_with(VersionPrefix)) {
        error = "invalid update.txt header";
        return std::nullopt;
    }

    Manifest manifest{.version = std::string(Trim(lines[0].substr(VersionPrefix.size())))};
    std::unordered_set<std::string> seen;
    for (size_t index = 2; index < lines.size(); ++index) {
        const std::string_view line = Trim(lines[index]);
        if (line.empty()) continue;
        auto file = ParseEntry(line);
        // Two names that a phone's storage takes for one are one file there.
        if (!file || !seen.insert(FoldName(file->RelativePath)).second) {
            error = fmt::format("invalid update.txt entry at line {}", index + 1);
            return std::nullopt;
        }
        manifest.files.push_back(std::move(*file));
    }
    if (!std::ranges::all_of(RequiredFiles, [&](std::string_view path) { return seen.contains(FoldName(path)); })) {
        error = "update.txt must contain the root AssetBundle manifest and target marker";
        return std::nullopt;
    }
    manifest.hash = Md5Hex(AsBytes(text));
    manifest.text = std::move(text);
    return manifest;
}

Manifest BindManifest(const SignedResourceRelease& release, std::string text) {
    std::string error;
    auto manifest = TryParseManifest(std::move(text), error);
    if (!manifest) throw IOException(error);
    release.CheckManifest(manifest->text, manifest->files.size());
    for (ResourceFile& file : manifest->files) file.Sha256 = release.FileHash(file.RelativePath, file.Length);
    return std::move(*manifest);
}

bool IsSafeRelativePath(std::string_view path) {
    const auto isName = [](std::string_view segment) { return !segment.empty() && segment != "." && segment != ".."; };
    return !Contains(path, "\\") && std::ranges::all_of(Split(path, "/"), isName);
}

uint64_t TotalLength(std::span<const ResourceFile> files) {
    uint64_t total = 0;
    for (const ResourceFile& file : files) total += file.Length;
    return total;
}

}  // namespace torvane::DirectHotUpdateManager
