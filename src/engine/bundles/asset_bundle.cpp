/*
 * Keeps loaded bundles in a table by path, reads them directly or on another thread, and works out
 * which bundles a bundle depends on. Both ways of loading end in `Open`, which reuses a live
 * bundle or registers a new one; the other thread only reads the archive and never touches the
 * table. Unloading clears the inherited store and then destroys the bundle, whose table entry
 * stays until the path is loaded again.
 */
#include "engine/bundles/asset_bundle.h"

#include <set>

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

struct LoadedBundles {
    std::map<std::string, std::shared_ptr<AssetBundle>> byPath;  // an unloaded one stays as a dead shell
};

ZipReader ReadArchive(const std::string& path) { return BundleFile::Open(path); }

template <class F>
std::shared_ptr<AssetBundle> Open(const std::string& path, F readArchive) {
    auto& loaded = Slot<LoadedBundles>().byPath;
    if (const auto found = loaded.find(path); found != loaded.end() && IsAlive(found->second)) return found->second;
    try {
        // The right side is evaluated first, so a failed read adds no entry. An exception kept by
        // a request's future is rethrown here too, and ends as the same warning and null.
        return loaded[path] = std::make_shared<AssetBundle>(path, readArchive());
    } catch (const Exception& error) {
        Log::Warning("Cannot read the bundle " + path + ": " + error.what());
        return nullptr;
    }
}

}  // namespace

AssetBundle::AssetBundle(std::string path, ZipReader reader) : path(std::move(path)), archive(std::move(reader)) {
    // `this->path` is needed because the parameter of the same name has been moved from.
    SetName(Files::NameOf(this->path));
    for (const ZipReader::Entry& entry : archive->Entries()) {
        if (!entry.IsFolder()) AddFile(Files::StemOf(entry.name), entry.name);
    }
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    return Open(path, [&] { return ReadArchive(path); });
}

std::vector<AssetBundle*> AssetBundle::AllLoaded() {
    std::vector<AssetBundle*> alive;
    for (const auto& [path, bundle] : Slot<LoadedBundles>().byPath) {
        if (IsAlive(bundle)) alive.push_back(bundle.get());
    }
    return alive;
}

// Of "ui/a" and "games/ui/a", the one with the shorter path is meant by "ui/a".
AssetBundle* AssetBundle::FindLoaded(std::string_view name) {
    // The slash makes the name match whole folders: "ui/a" fits "/data/ui/a" but not
    // "/data/gui/a".
    const std::string ending = "/" + std::string(name);
    AssetBundle* best = nullptr;
    for (AssetBundle* bundle : AllLoaded()) {
        if (bundle->path.ends_with(ending) && (!best || bundle->path.size() < best->path.size())) best = bundle;
    }
    return best;
}

// `Find` is not checked because the entry names come from this archive's own directory, as the
// constructor listed them.
Bytes AssetBundle::ReadFile(const std::string& entry) { return archive->Read(*archive->Find(entry), MaxEntryBytes); }

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    // Must come first, because `OnDestroy` clears without destroying the assets.
    Clear(unloadAllLoadedObjects);
    DestroyImmediate(this);
}

void AssetBundle::OnDestroy() {
    Clear(false);
    archive.reset();
}

AssetBundleCreateRequest::AssetBundleCreateRequest(std::string file)
    : path(std::move(file)), reading(std::async(std::launch::async, ReadArchive, path)) {}

bool AssetBundleCreateRequest::IsDone() const {
    return !reading.valid() || reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::shared_ptr<AssetBundle> AssetBundleCreateRequest::GetAssetBundle() {
    // Taking the result makes the future invalid, so later calls return the stored bundle, or null
    // again after a failure.
    if (reading.valid()) bundle = Open(path, [&] { return reading.get(); });
    return bundle;
}

AssetBundleManifest AssetBundleManifest::Parse(std::string_view json) {
    const Json document = ParseJson(json);
    AssetBundleManifest manifest;
    try {
        for (const auto& [name, entry] : document.at("bundles").get_ref<const Json::object_t&>()) {
            manifest.dependencies[name] = entry.value("dependencies", std::vector<std::string>());
            if (entry.value("variant", false)) manifest.withVariant.push_back(name);
        }
    } catch (const Json::exception& error) {
        throw InvalidDataException(std::string("The bundle manifest is malformed: ") + error.what());
    }
    return manifest;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
    // Depth first, on a stack of its own: the document decides how long a chain is.
    std::vector<std::string> ordered;
    // Starting with the bundle itself ends cycles and keeps it out of the result.
    std::set<std::string> seen{bundle};
    // Each step holds a name and the index of its next dependency. If a needs b and c, and b needs
    // c, the result is c, b.
    std::vector<std::pair<std::string, size_t>> trail{{bundle, 0}};
    while (!trail.empty()) {
        auto& [name, next] = trail.back();
        const auto entry = dependencies.find(name);
        // A name that the manifest does not list counts as having no dependencies.
        if (entry != dependencies.end() && next < entry->second.size()) {
            const std::string& needed = entry->second[next++];
            // Growing `trail` may move its elements, so `name` and `next` must not be used after
            // this.
            if (seen.insert(needed).second) trail.emplace_back(needed, 0);
        } else {
            // `name` refers to the last step, so it is stored before that step is removed.
            if (trail.size() > 1) ordered.push_back(name);
            trail.pop_back();
        }
    }
    return ordered;
}

}  // namespace torvane
