#pragma once

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundles/asset_store.h"
#include "engine/bundles/bundle_file.h"
#include "engine/codecs/zip.h"
#include "engine/scene/routine.h"

namespace torvane {

// A ZIP file of assets. An entry's name without folder and extension is its asset's name, and of two entries with one
// name the first in the archive counts. The file stays open and only its directory is held in memory, so that an update
// may rename another file over it meanwhile (engine/bundles/bundle_file.h). Main thread only.
class AssetBundle final : public Asset, public AssetStore {
public:
    static constexpr uint64_t MaxFileBytes = BundleFile::MaxFileBytes;
    static constexpr uint64_t MaxEntryBytes = BundleFile::MaxEntryBytes;

    // The engine keeps the bundle until it is unloaded, and gives that one to whoever asks for its path meanwhile.
    // Null, with the reason in the log, when the file cannot be read or is no bundle.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    // The loaded bundle whose path ends with `name`, or null.
    static AssetBundle* FindLoaded(std::string_view name);
    static std::vector<AssetBundle*> AllLoaded();

    // Other bundles find it by its path only when it comes from `LoadFromFile` or a request.
    AssetBundle(std::string path, ZipReader archive);

    // Destroys the bundle and its templates, and if asked every asset that was loaded from it.
    void Unload(bool unloadAllLoadedObjects);

private:
    Bytes ReadFile(const std::string& entry) override;
    std::string Label() const override { return path; }
    void OnDestroy() override;

    std::string path;
    std::optional<ZipReader> archive;
};

// Reads a bundle on another thread, which is joined when the request is destroyed.
class AssetBundleCreateRequest final : public AsyncOperation {
public:
    explicit AssetBundleCreateRequest(std::string path);

    bool IsDone() const override;
    // Waits for the reading if it is not done. As `AssetBundle::LoadFromFile`, and the same at every call.
    std::shared_ptr<AssetBundle> GetAssetBundle();

private:
    std::string path;
    std::future<ZipReader> reading;
    std::shared_ptr<AssetBundle> bundle;
};

// Which bundles there are, and which others each needs.
class AssetBundleManifest {
public:
    // InvalidDataException or FormatException when the document is faulty.
    static AssetBundleManifest Parse(std::string_view json);

    // The direct and indirect ones, each once and after its own; never the bundle itself, even in a cycle.
    std::vector<std::string> GetAllDependencies(const std::string& bundle) const;
    // The bundles that are one of several variants, in the document's order.
    const std::vector<std::string>& GetAllAssetBundlesWithVariant() const { return withVariant; }

private:
    std::map<std::string, std::vector<std::string>> dependencies;
    std::vector<std::string> withVariant;
};

}  // namespace torvane
