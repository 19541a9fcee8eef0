// The signed catalog of a release: each file's path, SHA-256 and length. Nothing reaches the mirror, and no script
// runs, unless it is listed here. Main thread only. docs/releases.md describes the format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/bytes.h"
#include "config/production_network_config.h"

namespace torvane {

// A release that has been verified. It never changes. Every refusal is an InvalidDataException.
class SignedResourceRelease {
public:
    static constexpr std::string_view FileName = "release.signed.json";
    static constexpr size_t MaxEnvelopeBytes = 4 << 20;
    static constexpr size_t MaxManifestBytes = 4 << 20;
    static constexpr int64_t MaxSequence = (int64_t{1} << 53) - 1;

    // `platform` is "Android" or "iOS". Refuses what the configuration's keys did not sign, what is older than the
    // configuration allows, and what is older than, or a rival of, the release that this device last remembered.
    // FormatException when the envelope or its payload cannot be read.
    static SignedResourceRelease Verify(std::string_view envelope, std::string_view platform,
                                        const ProductionNetworkConfig::Config& config);

    int64_t Sequence() const { return sequence; }

    // Refuses a manifest that is not the signed text, or lists another number of files.
    void CheckManifest(std::string_view manifest, size_t fileCount) const;
    // The digest as it was signed, in either case. Refuses a path or a length that was not signed.
    const std::string& FileHash(const std::string& path, uint64_t length) const;
    bool MatchesBytes(std::string_view path, ByteView bytes) const;

    // Raises this device's rollback floor to this release and saves the preferences.
    void Remember() const;

    static bool IsHash(std::string_view value) { return IsHex(value, 64); }
    // Whether the path stays inside the mirror and is none of the host's own files there.
    static bool IsSafePath(std::string_view path);

private:
    struct Entry {
        std::string sha256;
        uint64_t length;
    };

    SignedResourceRelease() = default;
    static bool IsWellFormed(std::string_view path);
    static bool IsReserved(std::string_view path);
    void CheckRollbackFloor() const;

    std::unordered_map<std::string, Entry> files;
    std::string manifestSha256;
    int64_t sequence = 0;
    std::string identity;       // "<sequence>:<SHA-256 of the payload>"
    std::string preferenceKey;  // where the floor is kept
};

}  // namespace torvane
