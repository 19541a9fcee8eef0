// Publishes folders as signed releases, laid out as the hot update expects them. docs/releases.md has the formats.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/keys.h"

namespace torvane::sandbox {

class Sandbox;

// The lowest sequence that a phone accepts.
inline constexpr int64_t FirstSequence = 10000100088;

struct ReleaseLabel {
    // Version "1.0.<number>" with a sequence that rises with it.
    static ReleaseLabel Numbered(int number) { return {"1.0." + std::to_string(number), FirstSequence + number}; }

    std::string version;
    int64_t sequence;
};

// The releases of one platform.
class ReleasePublisher {
public:
    // `platform` is "Android" or "iOS". The releases are served by that sandbox, and signed with its resource key.
    ReleasePublisher(const Sandbox& sandbox, std::string platform);
    // The releases go below `resources`, the folder that a configuration's resourceRoot names, signed with `key`.
    ReleasePublisher(const std::string& resources, std::string platform, SigningKey key);

    // Makes the files below `content` the current release. The same input always gives the same bytes.
    //
    // The bundles in "games/<id>/" become an optional game, which needs the base files in `dependencies[id]`. What
    // every release must hold is made where `content` lacks it: the target marker, the script index, the catalog and
    // an empty bundle manifest. ArgumentException for content that no phone would accept.
    void Publish(const std::string& content, const ReleaseLabel& label,
                 const std::map<std::string, std::vector<std::string>>& dependencies = {}) const;

    // For a folder that is being worked on: publishes it under the next version unless it is the current release, and
    // withdraws the one before. The sequence is at least FirstSequence plus `now`, in Unix seconds, so that a phone
    // accepts it even after this sandbox has lost its folder.
    ReleaseLabel PublishChanges(const std::string& content, int64_t now) const;

    // The version's files answer 404 from now on. It is still named as current until another is published.
    void Withdraw(const std::string& version) const;

    // The current release, if there is one.
    std::optional<ReleaseLabel> Current() const;

    // Where the two discovery documents, and a version's files and packs, are kept.
    std::string CurrentFolder() const { return root + "/current"; }
    std::string ReleaseFolder(const std::string& version) const { return root + "/releases/" + version; }

private:
    std::string platform;
    std::string root;
    SigningKey key;
};

}  // namespace torvane::sandbox
