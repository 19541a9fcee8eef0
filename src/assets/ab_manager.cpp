/*
 * Loads bundles from disk, at once or in the background, and keeps them in one map under their
 * normalised names. What the manifest lists as a bundle's dependencies is loaded before the bundle
 * itself, so Initialize has to come first: without a manifest those lists are empty. A background
 * load is a record in asyncCreateList until it reports to cacheAssetBundle, and a synchronous
 * request for the same name finishes that record's reading instead of opening the file again.
 * Exceptions from loading end in Guarded, which turns them into a counted, logged failure and an
 * empty result.
 */
#include "assets/ab_manager.h"

#include <algorithm>

#include "assets/create_asset_bundle_async.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "binding/marshal.h"
#include "core/game_const.h"
#include "core/util_files.h"
#include "engine/devices/audio.h"
#include "engine/render/font.h"
#include "engine/render/sprite.h"

namespace torvane {
namespace {

// Gives the one form that serves both as map key and as file name. Lower case comes first, so that
// an extension written in capitals is recognised and not added twice.
std::string Normalise(const std::string& abName) {
    std::string name = ToLower(abName);
    if (!name.ends_with(GameConst::ABExtensionName)) name += GameConst::ABExtensionName;
    return name;
}

}  // namespace

// Messages about a missing manifest go straight to the log, so they do not raise this counter.
void ABManager::Fail(const std::string& message) {
    ++failedAssetBundleLoadCount;
    Log::Error(message);
}

// The empty result is a value-initialised object of the loader's own return type: a null pointer,
// false or an empty optional. A loader that returns nothing works as well.
template <class F>
auto ABManager::Guarded(const std::string& name, F load) {
    try {
        return load();
    } catch (const std::exception& error) {
        Fail("AssetBundle load failed: " + name + "\n" + Describe(error));
        return decltype(load())();
    }
}

void ABManager::Initialize() {
    const std::string name(GameConst::StreamingAssets), path = Util::DataPath() + name;
    if (!Files::Exists(path)) return;

    // The old manifest goes before the new one is read, so a failed reading leaves none. If the
    // file is absent, the return above keeps the old one.
    manifest.reset();
    const auto assetbundle = AssetBundle::LoadFromFile(path);
    if (!assetbundle) return Fail("AssetBundle load returned null: " + path);
    Guarded(name, [&] {
        const auto document = assetbundle->LoadAsset<TextAsset>("AssetBundleManifest");
        if (!document) throw InvalidDataException("The bundle holds no AssetBundleManifest");
        manifest = AssetBundleManifest::Parse(document->Text());
    });
    // So that the next call, of any manager, reads the file anew.
    assetbundle->Unload(true);
}

// An entry whose bundle is no longer alive is erased here, so the next load reads the file again
// instead of handing out a dead bundle. This is why a mere question can lower BundleCount.
bool ABManager::HaveBundle(const std::string& abName) {
    const auto found = bundles.find(abName);
    if (found == bundles.end()) return false;
    if (IsAlive(found->second)) return true;
    bundles.erase(found);
    return false;
}

void ABManager::Keep(const std::string& name, std::shared_ptr<AssetBundle> bundle) {
    bundles[name] = std::move(bundle);
    peakBundleCount = std::max(peakBundleCount, BundleCount());
}

bool ABManager::RequireFile(const std::string& path) {
    const bool exists = Files::Exists(path);
    if (!exists) Fail("AssetBundle file does not exist: " + path);
    return exists;
}

std::shared_ptr<AssetBundle> ABManager::LoadAssetBundle(const std::string& abName) {
    return LoadNow(Normalise(abName), Dependencies::Load);
}

// Tries three sources in order: the bundle already kept, a background load in progress, and the
// file. The result is kept only if it is alive.
std::shared_ptr<AssetBundle> ABManager::LoadNow(const std::string& name, Dependencies dependencies) {
    if (HaveBundle(name)) return bundles[name];
    return Guarded(name, [&] {
        std::shared_ptr<AssetBundle> bundle;
        const std::string path = Util::DataPath() + name;
        if (const auto pending = asyncCreateList.find(name); pending != asyncCreateList.end()) {
            // The dependencies were loaded when the record was made. The record stays in the list
            // until its timer reports, and cacheAssetBundle then finds this same bundle already
            // kept.
            bundle = pending->second->GetAssetBundleSynchronously();
        } else if (RequireFile(path)) {
            if (dependencies == Dependencies::Load) LoadDependencies(name);
            bundle = AssetBundle::LoadFromFile(path);
            if (!bundle) Fail("AssetBundle load returned null: " + path);
        }
        if (IsAlive(bundle)) Keep(name, bundle);
        return bundle;
    });
}

// The manifest's list is complete and in order, so one walk over it does, and a cycle needs no care.
void ABManager::LoadDependencies(const std::string& abName) {
    for (const std::string& dependency : GetAssetbundleDependencies(abName)) {
        // A bundle that a cycle puts among its own dependencies is skipped: it is not in the map
        // yet, so it would be read here and then once more by the caller. A dependency that fails
        // is logged and counted, and the walk goes on.
        if (Normalise(dependency) != abName) LoadNow(Normalise(dependency), Dependencies::Loaded);
    }
}

// Unlike GetAssetbundleDependencies, this normalises the given name and returns the manifest's
// names without replacing variants.
std::vector<std::string> ABManager::GetAllDependencies(const std::string& abName) const {
    if (manifest) return manifest->GetAllDependencies(Normalise(abName));
    Log::Error("AssetBundle manifest is not initialized.");
    return {};
}

std::vector<std::string> ABManager::GetAssetbundleDependencies(const std::string& abName) const {
    // RemapVariantn uses the manifest without a test of its own, so this check has to come before
    // it.
    if (!manifest) {
        Log::Error("Please initialize AssetBundleManifest by calling AssetBundleManager.Initialize()");
        return {};
    }
    std::vector<std::string> names = manifest->GetAllDependencies(abName);
    for (std::string& name : names) name = RemapVariantn(name);
    return names;
}

// Replaces a name that has a variant by the same base name with the most preferred active variant.
// With variants "hd", "sd" and the bundles "icons.sd" and "icons.hd", "icons.sd" becomes
// "icons.hd", because the outer loop follows the preference and not the manifest's order. A name
// without a variant, or with no active match, comes back unchanged.
std::string ABManager::RemapVariantn(const std::string& assetBundleName) const {
    const auto& withVariant = manifest->GetAllAssetBundlesWithVariant();
    if (std::ranges::find(withVariant, assetBundleName) == withVariant.end()) return assetBundleName;
    const std::string_view base = Split(assetBundleName, ".")[0];
    for (const std::string& variant : variants) {
        for (const std::string& candidate : withVariant) {
            const auto parts = Split(candidate, ".");
            if (parts.size() > 1 && parts[0] == base && parts[1] == variant) return candidate;
        }
    }
    return assetBundleName;
}

void ABManager::LoadAssetBundleAsync(const std::string& abName, const Action<>& onCreateCompleteHandler) {
    // True means that the record will call the handler on a later tick. False covers a bundle
    // already kept, a missing file and a failed start; the handler then runs before this method
    // returns.
    if (StartLoad(abName, onCreateCompleteHandler)) return;
    InvokeCallback(onCreateCompleteHandler, "AssetBundle completion callback failed.");
}

void ABManager::LoadAssetBundleAsyncByLua(const std::string& abName, const LuaFunctionHandle& onCreateCompleteHandler) {
    const Action<> waiter = ToAction<>(onCreateCompleteHandler);
    if (!StartLoad(abName, waiter)) InvokeCallback(waiter, "Lua AssetBundle completion callback failed.");
}

// False when there is nothing to wait for.
bool ABManager::StartLoad(const std::string& abName, const Action<>& waiter) {
    const std::string name = Normalise(abName);
    // The map is asked first, so a bundle already kept is never counted as a failure if its file
    // has gone.
    if (HaveBundle(name) || !RequireFile(Util::DataPath() + name)) return false;
    return Guarded(name, [&] {
        // A second request for a name in progress joins the existing record: two requests then
        // cause one reading, two waiters and one completed load.
        if (!asyncCreateList.contains(name)) {
            // Dependencies are read synchronously even here, so this call lasts until they are
            // loaded.
            LoadDependencies(name);
            const auto record = std::make_shared<CreateAssetBundleAsync>();
            // The manager holds the record, which therefore must not hold the manager.
            record->Init(name, [weak = weak_from_this()](const std::string& loaded, const auto& bundle) {
                if (const auto self = weak.lock()) self->cacheAssetBundle(loaded, bundle);
            });
            // The record is listed only after Init has succeeded. If Init throws, no record is
            // left behind for later requests to wait on.
            asyncCreateList[name] = record;
        }
        asyncCreateList[name]->AddCB(waiter);
        return true;
    });
}

// Takes the result of a background load. The record leaves the list whatever the result, so a
// failed load can be requested again, and the completed count includes failures.
void ABManager::cacheAssetBundle(const std::string& abName, const std::shared_ptr<AssetBundle>& assetBundle) {
    asyncCreateList.erase(abName);
    ++completedAsyncLoadCount;
    if (!assetBundle) return Fail("Async AssetBundle load returned null: " + abName);
    if (!HaveBundle(abName)) return Keep(abName, assetBundle);
    // The same bundle is here already when a synchronous request finished the reading. A different
    // one is surplus: the kept bundle stays and the new one is unloaded.
    if (bundles[abName] != assetBundle) assetBundle->Unload(false);
}

template <class T>
std::shared_ptr<T> ABManager::Load(const std::shared_ptr<AssetBundle>& bundle, const std::string& assetName) {
    // A null bundle was already reported by LoadAssetBundle, so it passes through without a second
    // failure.
    return bundle ? Guarded(bundle->Name(), [&] { return bundle->LoadAsset<T>(assetName); }) : nullptr;
}

SceneObject* ABManager::LoadAsset(const std::string& abName, const std::string& assetName) {
    const auto bundle = LoadAssetBundle(abName);
    return bundle ? Guarded(bundle->Name(), [&] { return bundle->LoadTemplate(assetName); }) : nullptr;
}

std::shared_ptr<TextAsset> ABManager::LoadTextAsset(const std::string& abName, const std::string& assetName) {
    return Load<TextAsset>(LoadAssetBundle(abName), assetName);
}

std::shared_ptr<Material> ABManager::LoadMaterial(const std::string& abName, const std::string& assetName) {
    return Load<Material>(LoadAssetBundle(abName), assetName);
}

std::shared_ptr<Font> ABManager::LoadFontAsset(const std::string& abName, const std::string& assetName) {
    return Load<Font>(LoadAssetBundle(abName), assetName);
}

std::shared_ptr<Sprite> ABManager::LoadSpriteAsset(const std::string& abName, const std::string& assetName) {
    const auto bundle = LoadAssetBundle(abName);
    // This entry adds the sprite's name, which the failure logged for the bundle does not give.
    if (!bundle) Log::Error("获取的Sprite bundle资源是空的" + abName + "   " + assetName);
    return Load<Sprite>(bundle, assetName);
}

std::shared_ptr<Texture> ABManager::LoadTextureAsset(const std::string& abName, const std::string& assetName) {
    return Load<Texture>(LoadAssetBundle(abName), assetName);
}

std::shared_ptr<AudioClip> ABManager::LoadAudioClipAsset(const std::string& abName, const std::string& assetName) {
    return Load<AudioClip>(LoadAssetBundle(abName), assetName);
}

// An empty list means that the bundle loaded but gave no sprites, and so differs from no value.
std::optional<std::vector<std::shared_ptr<Sprite>>> ABManager::LoadAllSprites(const std::string& abName) {
    const auto bundle = LoadAssetBundle(abName);
    return bundle ? Guarded(bundle->Name(), [&] { return std::optional(bundle->LoadAllSprites()); }) : std::nullopt;
}

}  // namespace torvane
