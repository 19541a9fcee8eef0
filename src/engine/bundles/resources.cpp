/*
 * Offers the packaged files as an asset store, builds scenes from packaged JSON against that
 * store, and sweeps unused assets out of it and the loaded bundles.
 */
#include "engine/bundles/resources.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "engine/bundles/asset_bundle.h"
#include "engine/bundles/scene_document.h"
#include "engine/packaged/packaged.h"
#include "engine/scene/engine.h"

namespace torvane::Resources {
namespace {

class PackagedStore final : public AssetStore {
public:
    PackagedStore() {
        for (const Packaged::File& file : Packaged::Files()) {
            const std::string path(file.path);
            // "pk/0.png" becomes "pk/0", so files that differ only in extension share a name.
            AddFile(path.substr(0, path.size() - Files::ExtensionOf(path).size()), path);
        }
    }

private:
    Bytes ReadFile(const std::string& path) override { return ToBytes(Packaged::Text(path)); }
    std::string Label() const override { return "packaged"; }
};

// The sweep is over before its operation is returned, so there is nothing to wait for.
struct Finished final : AsyncOperation {
    bool IsDone() const override { return true; }
};

}  // namespace

AssetStore& Store() { return Slot<PackagedStore>(); }

void LoadScene(std::string_view name) {
    const std::string path = std::string(name) + ".json";
    try {
        BuildScene(ParseJson(Packaged::Text(path)), Store());
    } catch (const Exception& error) {
        throw InvalidDataException("packaged:" + path + ": " + error.what());
    }
}

std::shared_ptr<AsyncOperation> UnloadUnusedAssets() {
    // Letting go of a sprite or material may leave its texture unused, in any store.
    for (bool released = true; released;) {
        // Every store is asked in each round, as |= does not stop early, and the rounds end once
        // none released anything.
        released = Store().ReleaseUnused();
        for (AssetBundle* bundle : AssetBundle::AllLoaded()) released |= bundle->ReleaseUnused();
    }
    return std::make_shared<Finished>();
}

}  // namespace torvane::Resources
