#include "sandbox/bundle_packer.h"

#include <map>
#include <set>

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/pattern.h"
#include "base/text.h"
#include "engine/codecs/zip.h"
#include "sandbox/sandbox.h"

namespace torvane::sandbox {
namespace {

struct Bundle {
    ZipWriter archive;
    std::set<std::string> dependencies;
};

// Bundles are published as they are, so they are written as everything else that is published.
void Write(const std::string& target, const std::string& name, const ZipWriter& archive) {
    WritePublic(Files::Combine(target, name), AsText(archive.Finish()));
}

}  // namespace

void PackBundles(const std::string& sources, const std::string& target) {
    const Pattern reference(R"re("@?([^"@:]+\.assetbundle):)re");
    std::map<std::string, Bundle> bundles;
    for (const std::string& file : Files::List(sources, true)) {
        if (!Contains(file, "/")) throw ArgumentException(file + " must lie in the folder of a bundle");
        Bundle& bundle = bundles[ToLower(Files::FolderOf(file)) + ".assetbundle"];
        Bytes content = Files::Read(Files::Combine(sources, file));
        if (Trim(AsText(content)).starts_with('{')) {
            for (const auto& match : reference.FindAll(AsText(content))) bundle.dependencies.emplace(match[1]);
        }
        bundle.archive.Add(Files::NameOf(file), std::move(content));
    }

    Json manifest = {{"bundles", Json::object()}};
    for (auto& [name, bundle] : bundles) {
        bundle.dependencies.erase(name);
        for (const std::string& needed : bundle.dependencies) {
            if (!bundles.contains(needed))
                throw ArgumentException(name + " refers to " + needed + ", which is missing");
        }
        manifest["bundles"][name] = {{"dependencies", bundle.dependencies}};
        Write(target, name, bundle.archive);
    }
    ZipWriter manifestBundle;
    manifestBundle.Add("AssetBundleManifest.json", ToBytes(ToJsonText(manifest)));
    Write(target, "StreamingAssets", manifestBundle);
}

}  // namespace torvane::sandbox
