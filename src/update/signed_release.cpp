/*
 * Turns a signed envelope into the table of paths, lengths and hashes that the update measures
 * local files against. Verify takes the payload out of the envelope, then checks what the
 * catalogue is for, its sequence, its entries and last the floor stored on the phone, throwing at
 * the first mismatch. The finished object answers for the manifest as a whole and for single files
 * or bytes. Verifying only reads the stored floor; Remember raises it, and TakeSnapshot calls that
 * after any commit, so a release that was verified but never taken into use does not block an
 * older one.
 */
#include "update/signed_release.h"

#include <fmt/core.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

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
// Counted in UTF-16 units over the whole path, while MaxNameBytes limits the bytes of each name in
// it. A path has to meet both.
constexpr size_t MaxPathLength = 512;
// Where the start records a referral, once, for the scripts' sign-in. A release that placed it would stop every
// referral.
constexpr std::string_view ReferralRecordName = "regist.txt";
// No release of the electronic profile was published below this sequence.
constexpr int64_t FirstElectronicSequence = 10000100088;

// The value is used twice: the catalogue must name this profile, and the preference key contains
// it. The floor of one profile therefore never blocks a release of the other.
std::string_view RunningProfile() {
    return ElectronicGameResources::Enabled() ? ElectronicResourceCatalog::Profile : "";
}

// The lowest sequence that the configuration lets in, and the words that say where it comes from.
struct Floor {
    int64_t sequence;
    // Worded to stand inside the sentences of SequenceMismatch, after "while" or after a comma; it
    // decides nothing.
    std::string origin;
};

// The ordinary minimum is passed on unchecked, because SequenceMismatch lets nothing in at zero or
// below. The electronic minimum may be 0, which leaves FirstElectronicSequence as the floor: 0
// gives 10000100088, and 10000100090 gives 10000100090.
Floor ConfiguredFloor(const ProductionNetworkConfig::Config& config, bool android) {
    if (!ElectronicGameResources::Enabled()) {
        const char* member = android ? "androidResourceMinimum" : "iosResourceMinimum";
        const int64_t minimum = android ? config.androidResourceMinimum : config.iosResourceMinimum;
        return {minimum, fmt::format("the configuration's {} {}", member, minimum)};
    }
    const char* member = android ? "androidElectronicResourceMinimum" : "iosElectronicResourceMinimum";
    const int64_t minimum = android ? config.androidElectronicResourceMinimum : config.iosElectronicResourceMinimum;
    // Has to come before the maximum is taken, which would turn a negative minimum into
    // FirstElectronicSequence and hide the bad configuration.
    if (minimum < 0 || minimum > SignedResourceRelease::MaxSequence) {
        throw InvalidDataException("Invalid electronic resource floor",
                                   fmt::format("the configuration's {} is {}", member, minimum));
    }
    return {std::max(FirstElectronicSequence, minimum),
            fmt::format("the larger of {} and the configuration's {} {}", FirstElectronicSequence, member, minimum)};
}

// What makes the document no release for this phone, or nothing.
std::optional<std::string> Mismatch(const Json& catalog, std::string_view platform) {
    // The caller's platform is tested before the document's. Otherwise a catalogue that names the
    // same unknown platform would match it, although Verify had measured it against the iOS
    // minimum.
    if (platform != "Android" && platform != "iOS") return "the phone's platform is " + QuotedForLog(platform);
    const std::pair<const char*, std::string_view> texts[] = {{"kind", "ploxa6-resource-release"},
                                                              {"environment", "torvane-production"},
                                                              {"platform", platform},
                                                              {"profile", RunningProfile()}};
    for (const auto& [member, expected] : texts) {
        const std::string found = TextMember(catalog, member);
        if (found != expected)
            return fmt::format("its {} is {}, not {}", member, QuotedForLog(found), QuotedForLog(expected));
    }
    if (const int64_t schema = IntegerMember(catalog, "schemaVersion"); schema != 1) {
        return fmt::format("its schemaVersion is {}, not 1", schema);
    }
    return std::nullopt;
}

// A floor of zero or less is refused first, since any positive sequence would pass a plain
// comparison with it. What gets through lies between 1 and MaxSequence, the range that SequenceOf
// accepts when the stored identity is read back.
std::optional<std::string> SequenceMismatch(int64_t sequence, const Floor& floor) {
    if (floor.sequence <= 0) return fmt::format("no release is let in while {}", floor.origin);
    if (sequence < floor.sequence) {
        return fmt::format("its sequence {} is below the floor {}, {}", sequence, floor.sequence, floor.origin);
    }
    if (sequence > SignedResourceRelease::MaxSequence) {
        return fmt::format("its sequence {} is above {}", sequence, SignedResourceRelease::MaxSequence);
    }
    return std::nullopt;
}

struct Path {
    // A reference to the caller's string, so a Path must not outlive it. Verify moves that string
    // away only after the check is done.
    const std::string& text;
    bool wellFormed;
    // Worked out only for a well-formed path; false beside a false wellFormed says nothing about
    // the name.
    bool reserved;
};

// What is wrong with one entry, or nothing. `seen` maps each earlier path, folded, to its own spelling.
std::optional<std::string> EntryMismatch(const Path& entry, const std::string& sha256, int64_t length,
                                         std::unordered_map<std::string, std::string>& seen) {
    const std::string& path = entry.text;
    if (!entry.wellFormed) {
        // Only picks the clearer message. The path is refused either way.
        const auto tooLong = [](std::string_view name) { return name.size() > DirectHotUpdateManager::MaxNameBytes; };
        if (std::ranges::any_of(Split(path, "/"), tooLong)) {
            return fmt::format("a name in the path {} is longer than {} bytes, which leaves no room for the suffix {}",
                               QuotedForLog(path), DirectHotUpdateManager::MaxNameBytes,
                               DirectHotUpdateManager::ReusedSuffix);
        }
        return "the path " + QuotedForLog(path) + " is not a safe relative path";
    }
    // Only a well-formed path, which holds no line break, is written as it stands.
    if (entry.reserved) return "it lists a name that the host keeps for its own: " + path;
    if (!SignedResourceRelease::IsHash(sha256)) return "the sha256 of " + QuotedForLog(path) + " is not 64 hex digits";
    // Verify casts the length to unsigned afterwards, where -1 would become 18446744073709551615.
    if (length < 0) return fmt::format("the length of {} is {}", QuotedForLog(path), length);
    // An exact repeat is caught here as well as a variant such as "Lua/A.txt" after "lua/a.txt".
    // So each accepted entry adds one file to the release, and CheckManifest can compare counts.
    // On a clash emplace keeps the first spelling, which the message quotes.
    if (const auto [earlier, added] = seen.emplace(FoldName(path), path); !added) {
        return fmt::format("the path {} is {} to a phone that ignores case", QuotedForLog(path),
                           QuotedForLog(earlier->second));
    }
    return std::nullopt;
}

// The sequence of a stored identity; nothing when it is damaged.
std::optional<int64_t> SequenceOf(std::string_view identity) {
    // Expects digits, a colon and 64 hex digits, as Verify builds the identity. For "120:" and a
    // hash the colon is at 2, so the number is "120" and the hash starts at 3.
    const size_t colon = identity.find_first_not_of("0123456789");
    if (colon == identity.npos || identity[colon] != ':') return std::nullopt;
    if (!SignedResourceRelease::IsHash(identity.substr(colon + 1))) return std::nullopt;
    const auto sequence = ParseInteger<int64_t>(identity.substr(0, colon));
    // An empty optional compares as less than 1, so a number that did not parse ends as nothing
    // too.
    return sequence >= 1 && sequence <= SignedResourceRelease::MaxSequence ? sequence : std::nullopt;
}

}  // namespace

SignedResourceRelease SignedResourceRelease::Verify(std::string_view envelope, std::string_view platform,
                                                    const ProductionNetworkConfig::Config& config) {
    const std::string payload =
        ProductionNetworkConfig::VerifyPayload(envelope, config.resourceSigningKeys, MaxEnvelopeBytes);
    const Json catalog = ParseJson(payload);
    // Every platform but "Android" gets the iOS minimum here; Mismatch then turns away those that
    // are neither.
    const Floor floor = ConfiguredFloor(config, platform == "Android");

    SignedResourceRelease release;
    release.sequence = IntegerMember(catalog, "sequence");
    release.manifestSha256 = TextMember(catalog, "manifestSha256");
    const auto entries = ListMember(catalog, "files");
    std::optional<std::string> mismatch = Mismatch(catalog, platform);
    if (!mismatch) mismatch = SequenceMismatch(release.sequence, floor);
    if (!mismatch && !IsHash(release.manifestSha256)) mismatch = "its manifestSha256 is not 64 hex digits";
    // Bounds the loop below before it starts.
    if (!mismatch && (entries.empty() || entries.size() > MaxFiles)) {
        mismatch = fmt::format("it lists {} files, and 1 to {} may be listed", entries.size(), MaxFiles);
    }
    if (mismatch) throw InvalidDataException("Invalid signed resource release or version", *mismatch);
    // The hash covers the payload, so two releases that share a sequence but differ in content
    // have different identities. CheckRollbackFloor relies on that.
    release.identity = fmt::format("{}:{}", release.sequence, Sha256Hex(AsBytes(payload)));
    release.preferenceKey = fmt::format("torvane.ploxa6.resource.floor.{}{}{}", platform,
                                        RunningProfile().empty() ? "" : ".", RunningProfile());

    // Two paths that differ only in case or in normal form would be one file on some devices.
    std::unordered_map<std::string, std::string> seen;
    for (const Json& entry : entries) {
        std::string path = TextMember(entry, "path");
        std::string sha256 = TextMember(entry, "sha256");
        const int64_t length = IntegerMember(entry, "length");
        // Kept apart from the reserved test, so that EntryMismatch can say which of the two rules
        // a path breaks.
        const bool wellFormed = IsWellFormed(path);
        if (auto wrong = EntryMismatch({path, wellFormed, wellFormed && IsReserved(path)}, sha256, length, seen)) {
            throw InvalidDataException("Invalid or duplicate signed resource entry", std::move(*wrong));
        }
        release.files.emplace(std::move(path), Entry{std::move(sha256), static_cast<uint64_t>(length)});
    }
    if (!release.files.contains(std::string(IndexedLuaSourceSnapshot::IndexFileName))) {
        throw InvalidDataException("Signed release has no Lua index");
    }
    release.CheckRollbackFloor();
    return release;
}

// Equal counts and an equal digest tie the manifest's text to the release; FileHash then compares
// its entries one by one.
void SignedResourceRelease::CheckManifest(std::string_view manifest, size_t fileCount) const {
    const std::string digest = Sha256Hex(AsBytes(manifest));
    if (fileCount != files.size() || !EqualsIgnoreCase(digest, manifestSha256)) {
        throw InvalidDataException("Resource manifest differs from signed release",
                                   fmt::format("it lists {} files and has the SHA-256 {}; the release lists {} and "
                                               "signs {}",
                                               fileCount, digest, files.size(), manifestSha256));
    }
}

// The reference points into this release and is good only as long as the release lives unchanged.
const std::string& SignedResourceRelease::FileHash(const std::string& path, uint64_t length) const {
    const auto found = files.find(path);
    if (found == files.end() || found->second.length != length) {
        throw InvalidDataException("Resource is absent from signed release or has a different length",
                                   found == files.end()
                                       ? fmt::format("the release does not list {}", QuotedForLog(path))
                                       : fmt::format("{} has {} bytes in the manifest and {} in the release",
                                                     QuotedForLog(path), length, found->second.length));
    }
    return found->second.sha256;
}

// An unlisted path gives false instead of an exception. The length is compared first, so bytes of
// the wrong size are not hashed.
bool SignedResourceRelease::MatchesBytes(std::string_view path, ByteView bytes) const {
    const auto found = files.find(std::string(path));
    return found != files.end() && found->second.length == bytes.size() &&
           EqualsIgnoreCase(Sha256Hex(bytes), found->second.sha256);
}

void SignedResourceRelease::Remember() const {
    // Checked again because the stored floor may have risen since Verify; writing without this
    // could lower it.
    CheckRollbackFloor();
    // A start of the release that is already remembered writes nothing, so that a full disk does not stop it.
    if (Preferences::GetString(preferenceKey) == identity) return;
    Preferences::SetString(preferenceKey, identity);
    Preferences::Save();
}

// With 120 stored, 121 passes and 119 is refused. Another 120 passes only if its whole identity is
// the same, so a sequence cannot be used again for different content.
void SignedResourceRelease::CheckRollbackFloor() const {
    const std::string stored = Preferences::GetString(preferenceKey);
    if (stored.empty() || stored == identity) return;
    // A damaged floor refuses everything: taking it for none would let any old release in.
    const auto floor = SequenceOf(stored);
    if (floor && sequence > *floor) return;
    throw InvalidDataException(
        "Resource rollback or conflicting signed sequence",
        !floor ? fmt::format("the floor {} that this phone keeps as {} is damaged", QuotedForLog(stored), preferenceKey)
        : sequence < *floor
            ? fmt::format("its sequence {} is below {}, which this phone has verified", sequence, *floor)
            : fmt::format("its sequence {} is that of another release, which this phone has verified", sequence));
}

bool SignedResourceRelease::IsSafePath(std::string_view path) { return IsWellFormed(path) && !IsReserved(path); }

bool SignedResourceRelease::IsWellFormed(std::string_view path) {
    const auto fits = [](std::string_view name) { return name.size() <= DirectHotUpdateManager::MaxNameBytes; };
    // The length 4 is given because the literal contains a NUL, at which the view would otherwise
    // end and leave that character allowed.
    return DirectHotUpdateManager::IsSafeRelativePath(path) && Utf16Length(path) <= MaxPathLength &&
           path.find_first_of(std::string_view(":\r\n\0", 4)) == path.npos &&
           std::ranges::all_of(Split(path, "/"), fits);
}

// The host's own records at the root, and in any folder the names of the temporaries that a start or a commit deletes.
// Compared as a phone's storage compares them, where "verſion.txt" is "version.txt".
bool SignedResourceRelease::IsReserved(std::string_view path) {
    // The whole path is folded once, so the names it is compared with must be in folded form
    // themselves, or they would never match.
    const std::string name = FoldName(path);
    const auto isTemporary = [](std::string_view segment) {
        return segment.ends_with(DirectHotUpdateManager::PartialSuffix) || Files::IsTemporary(segment);
    };
    // Temporaries are looked for in every segment, folders included. The other tests look at the
    // start or the whole of the path: "version.txt" is reserved, "data/version.txt" is not.
    return std::ranges::any_of(Split(name, "/"), isTemporary) || name.starts_with("hot_update_manifest") ||
           name.starts_with("torvane_production_login_data_cache") || name.starts_with(".hotupdate-") ||
           name == FileName || name == ProductionResourceCache::ReceiptName || name == "version.txt" ||
           name == ReferralRecordName;
}

}  // namespace torvane
