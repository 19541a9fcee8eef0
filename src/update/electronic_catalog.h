#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/bytes.h"
#include "update/manifest.h"

namespace torvane {

class SignedResourceRelease;

// A release's list of optional games, bound to its signature and its manifest. Every refusal is an
// InvalidDataException.
class ElectronicResourceCatalog {
public:
    static constexpr std::string_view FileName = "electronic-games.json";
    static constexpr std::string_view Profile = "electronic-v1";
    static constexpr size_t MaxBytes = 262144;

    struct Game {
        std::string id;
        std::string version;
        std::vector<std::string> files;         // its own bundles, which the update at start leaves out
        std::vector<std::string> dependencies;  // what it needs of the rest
    };

    // FormatException when the signed bytes are not JSON.
    static ElectronicResourceCatalog Parse(ByteView bytes, std::string_view platform,
                                           const SignedResourceRelease& release,
                                           std::span<const DirectHotUpdateManager::ResourceFile> manifestFiles);

    // The folder that holds one version for good, beside the ".../electronic/current/" that names the latest.
    static std::string ImmutableRoot(std::string_view currentRoot, std::string_view version);

    const std::vector<Game>& Games() const { return games; }
    const Game& Get(std::string_view id) const;
    bool IsOptional(const std::string& path) const { return optional.contains(path); }

private:
    std::vector<Game> games;
    std::unordered_set<std::string> optional;
};

}  // namespace torvane
