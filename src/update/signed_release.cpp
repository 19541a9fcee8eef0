#include "update/signed_release.h"

#include <fmt/core.h>

#include <algorithm>
#include <unordered_set>

#include "base/digest.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/text.h"
#include "engine/scene/preferences.h"
#include "lua/module_snapshot.h"
#include "update/electronic_catalog.h"
#include "update/electronic_games.h"
#include "update/manifest.h"
#include "update/resource_cache.h"

namespace torvane {
namespace {

constexpr size_t MaxFiles = 20000;
constexpr size_t MaxPathLength = 512;
// No release of the electronic profile was published below this sequence.
constexpr int64_t FirstElectronicSequence = 10000100088;

std::string_view RunningProfile() {
    return ElectronicGameResources::Enabled() ? ElectronicResourceCatalog::Profile : "";
}

int64_t ConfiguredFloor(const ProductionNetworkConfig::Config& config, bool android) {
    if (!ElectronicGameResources::Enabled()) return android ? config.androidResourceMinimum : config.iosResourceMinimum;
    const int64_t minimum = android ? config.androidElectronicResourceMinimum : config.iosElectronicResourceMinimum;
    if (minimum < 0 || minimum > SignedResourceRelease::MaxSequence) {
        throw InvalidDataException("Invalid electronic resource floor");
    }
    return std::max(FirstElectronicSequence, minimum);
}

bool IsReleaseFor(const Json& catalog, std::string_view platform) {
    return (platform == "Android" || platform == "iOS") && TextMember(catalog, "platform") == platform &&
           TextMember(catalog, "kind") == "ploxa6-resource-release" &&
           TextMember(catalog, "environment") == "torvane-production" && IntegerMember(catalog, "schemaVersion") == 1 &&
           TextMember(catalog, "profile") == RunningProfile();
}

// The sequence of a stored identity; nothing when it is damaged.
std::optional<int64_t> SequenceOf(std::string_view identity) {
    const size_t colon = identity.find_first_not_of("0123456789");
    if (colon == identity.npos || identity[colon] != ':') return std::nullopt;
    if (!SignedResourceRelease::IsHash(identity.substr(colon + 1))) return std::nullopt;
    const auto sequence = ParseInteger<int64_t>(identity.substr(0, colon));
    return sequence >= 1 && sequence <= SignedResourceRelease::MaxSequence ? sequence : std::nullopt;
}

}  // namespace

SignedResourceRelease SignedResourceRelease::Verify(std::string_view envelope, std::string_view platform,
                                                    const ProductionNetworkConfig::Config& config) {
    const std::string payload =
        ProductionNetworkConfig::VerifyPayload(envelope, config.resourceSigningKeys, MaxEnvelopeBytes);
    const Json catalog = ParseJson(payload);
    const int64_t floor = ConfiguredFloor(config, platform == "Android");

    SignedResourceRelease release;
    release.sequence = IntegerMember(catalog, "sequence");
    release.manifestSha256 = TextMember(catalog, "manifestSha256");
    const auto entries = ListMember(catalog, "files");
    if (!IsReleaseFor(catalog, platform) || floor <= 0 || release.sequence < floor || release.sequence > MaxSequence ||
        !IsHash(release.manifestSha256) || entries.empty() || entries.size() > MaxFiles) {
        throw InvalidDataException("Invalid signed resource release or version");
    }
    release.identity = fmt::format("{}:{}", release.sequence, Sha256Hex(AsBytes(payload)));
    release.preferenceKey = fmt::format("torvane.ploxa6.resource.floor.{}{}{}", platform,
                                        RunningProfile().empty() ? "" : ".", RunningProfile());

    // Two paths that differ only in case would be one file on some devices.
    std::unordered_set<std::string> seen;
    for (const Json& entry : entries) {
        std::string path = TextMember(entry, "path");
        std::string sha256 = TextMember(entry, "sha256");
        const int64_t length = IntegerMember(entry, "length");
        if (IsWellFormed(path) && IsReserved(path)) {
            Log::Warning("Signed resource release refused: it lists a name that the host keeps for its own: " + path);
        }
        if (!IsSafePath(path) || !IsHash(sha256) || length < 0 || !seen.insert(ToLower(path)).second) {
            throw InvalidDataException("Invalid or duplicate signed resource entry");
        }
        release.files.emplace(std::move(path), Entry{std::move(sha256), static_cast<uint64_t>(length)});
    }
    if (!release.files.contains(std::string(IndexedLuaSourceSnapshot::IndexFileName))) {
        throw InvalidDataException("Signed release has no Lua index");
    }
    release.CheckRollbackFloor();
    return release;
}

void SignedResourceRelease::CheckManifest(std::string_view manifest, size_t fileCount) const {
    if (fileCount != files.size() || !EqualsIgnoreCase(Sha256Hex(AsBytes(manifest)), manifestSha256)) {
        throw InvalidDataException("Resource manifest differs from signed release");
    }
}

const std::string& SignedResourceRelease::FileHash(const std::string& path, uint64_t length) const {
    const auto found = files.find(path);
    if (found == files.end() || found->second.length != length) {
        throw InvalidDataException("Resource is absent from signed release or has a different length");
    }
    return found->second.sha256;
}

bool SignedResourceRelease::MatchesBytes(std::string_view path, ByteView bytes) const {
    const auto found = files.find(std::string(path));
    return found != files.end() && found->second.length == bytes.size() &&
           EqualsIgnoreCase(Sha256Hex(bytes), found->second.sha256);
}

void SignedResourceRelease::Remember() const {
    CheckRollbackFloor();
    // A start of the release that is already remembered writes nothing, so that a full disk does not stop it.
    if (Preferences::GetString(preferenceKey) == identity) return;
    Preferences::SetString(preferenceKey, identity);
    Preferences::Save();
}

void SignedResourceRelease::CheckRollbackFloor() const {
    const std::string stored = Preferences::GetString(preferenceKey);
    if (stored.empty() || stored == identity) return;
    // A damaged floor refuses everything: taking it for none would let any old release in.
    const auto floor = SequenceOf(stored);
    if (!floor || sequence <= *floor) throw InvalidDataException("Resource rollback or conflicting signed sequence");
}

bool SignedResourceRelease::IsSafePath(std::string_view path) { return IsWellFormed(path) && !IsReserved(path); }

bool SignedResourceRelease::IsWellFormed(std::string_view path) {
    return DirectHotUpdateManager::IsSafeRelativePath(path) && Utf16Length(path) <= MaxPathLength &&
           path.find_first_of(std::string_view(":\r\n\0", 4)) == path.npos;
}

// The host's own records at the root, and in any folder the names of the temporaries that a start or a commit deletes.
bool SignedResourceRelease::IsReserved(std::string_view path) {
    const std::string name = ToLower(path);
    const auto isTemporary = [](std::string_view segment) {
        return segment.ends_with(".hotdownload") || Files::IsTemporary(segment);
    };
    return std::ranges::any_of(Split(name, "/"), isTemporary) || name.starts_with("hot_update_manifest") ||
           name.starts_with("torvane_production_login_data_cache") || name.starts_with(".hotupdate-") ||
           name == FileName || name == ProductionResourceCache::ReceiptName || name == "version.txt";
}

}  // namespace torvane
