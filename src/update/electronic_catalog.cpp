/*
 * Parses and validates the list of optional games, and answers lookups on the result. Parse first
 * ties the raw bytes to the signed release, then checks the document's identity, then collects
 * each game with its files, and last checks the dependencies against the complete set of optional
 * files. The catalog is returned only when every check has passed, so callers never see a partial
 * one.
 */
#include "update/electronic_catalog.h"

#include <fmt/core.h>

#include <algorithm>

#include "base/errors.h"
#include "base/json.h"
#include "base/pattern.h"
#include "base/text.h"
#include "update/signed_release.h"

namespace torvane {
namespace {

constexpr size_t MaxGames = 128;
constexpr size_t MaxGameFiles = 512;
constexpr size_t MaxDependencies = 2048;

void Require(bool holds, const char* refusal) {
    if (!holds) throw InvalidDataException(refusal);
}

// What is not a text reads as "", which no manifest lists.
std::vector<std::string> PathsOf(const Json& game, const char* member) {
    // A non-text entry is kept as an empty path instead of being dropped, so the manifest lookup
    // in Parse refuses the whole catalog.
    std::vector<std::string> paths;
    for (const Json& path : ListMember(game, member)) paths.push_back(path.is_string() ? path.get<std::string>() : "");
    return paths;
}

}  // namespace

ElectronicResourceCatalog ElectronicResourceCatalog::Parse(
    ByteView bytes, std::string_view platform, const SignedResourceRelease& release,
    std::span<const DirectHotUpdateManager::ResourceFile> manifestFiles) {
    // Size and signature are settled on the raw bytes, before any decoding or parsing is spent on
    // them.
    Require(!bytes.empty() && bytes.size() <= MaxBytes && release.MatchesBytes(FileName, bytes),
            "Electronic catalog is not bound to the signed release");
    const Json document = ParseJson(DecodeUtf8Strict(bytes));
    const auto listed = ListMember(document, "games");
    Require(IntegerMember(document, "schemaVersion") == 1 && TextMember(document, "profile") == Profile &&
                TextMember(document, "platform") == platform && !listed.empty() && listed.size() <= MaxGames,
            "Invalid electronic catalog identity");

    // These views point into the manifest's own strings, so the set is of use only while
    // manifestFiles lives, here within this call.
    std::unordered_set<std::string_view> manifestPaths;
    for (const auto& file : manifestFiles) manifestPaths.insert(file.RelativePath);
    const Pattern idForm("[a-z][a-z0-9_]{0,47}");
    const Pattern versionForm("[0-9a-f]{64}");

    ElectronicResourceCatalog catalog;
    for (const Json& entry : listed) {
        Game game{TextMember(entry, "id"), TextMember(entry, "version"), PathsOf(entry, "files"),
                  PathsOf(entry, "dependencies")};
        // A game needs at least one file. Its dependency list may be empty, but the member itself
        // has to be present.
        Require(idForm.Matches(game.id) && versionForm.Matches(game.version) && !game.files.empty() &&
                    game.files.size() <= MaxGameFiles && FindMember(entry, "dependencies") &&
                    game.dependencies.size() <= MaxDependencies &&
                    !std::ranges::count(catalog.games, game.id, &Game::id),
                "Invalid or duplicate electronic game");
        for (const std::string& path : game.files) {
            // The insertion comes last and fails on a path already taken, so one test catches both
            // a repeat within a game and a bundle claimed by two games.
            Require(
                path.ends_with(".assetbundle") && manifestPaths.contains(path) && catalog.optional.insert(path).second,
                "Invalid, shared or duplicate optional bundle");
        }
        catalog.games.push_back(std::move(game));
    }
    // A second pass is needed because a dependency of the first game may be an optional file of
    // the last one, which is known only once all the games are read.
    for (const Game& game : catalog.games) {
        // The set is new for each game: two games may share a dependency, but one game may not
        // list it twice.
        std::unordered_set<std::string_view> seen;
        for (const std::string& path : game.dependencies) {
            Require(manifestPaths.contains(path) && !catalog.IsOptional(path) && seen.insert(path).second,
                    "Electronic dependency must belong to the base release");
        }
    }
    return catalog;
}

// For a root ending in "/electronic/current/" and version "1.0.12", the result ends in
// "/electronic/releases/1.0.12/". The pattern takes three dotted numbers of up to five digits
// without leading zeros, unlike the 64 hexadecimal digits of a game's version.
std::string ElectronicResourceCatalog::ImmutableRoot(std::string_view currentRoot, std::string_view version) {
    const Pattern versionForm(R"((0|[1-9][0-9]{0,4})(\.(0|[1-9][0-9]{0,4})){2})");
    Require(versionForm.Matches(version) && currentRoot.ends_with("/electronic/current/"),
            "Invalid electronic immutable release path");
    currentRoot.remove_suffix(std::string_view("current/").size());
    return fmt::format("{}releases/{}/", currentRoot, version);
}

// The reference points into this catalog and must not outlive it. An unknown id throws.
const ElectronicResourceCatalog::Game& ElectronicResourceCatalog::Get(std::string_view id) const {
    const auto found = std::ranges::find(games, id, &Game::id);
    Require(found != games.end(), "Unknown electronic game");
    return *found;
}

}  // namespace torvane
