#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/action.h"
#include "binding/lua_value.h"
#include "engine/bundles/asset_bundle.h"

namespace torvane {

class AudioClip;
class CreateAssetBundleAsync;
class Font;
class Material;
class Texture;

// Loads the game's bundles from the resource root, each after those it depends on, and keeps them for the whole run.
// A bundle's name may be given in any case, with or without its extension. Managers that load one file share its
// bundle, and each keeps its own counters.
//
// No load raises: a failure is counted and logged, and gives null. Always held by a std::shared_ptr. Main thread only.
class ABManager : public std::enable_shared_from_this<ABManager> {
public:
    // Loads the manifest, or loads it again.
    void Initialize();

    std::shared_ptr<AssetBundle> LoadAssetBundle(const std::string& abName);
    // The handler is called whether or not the load succeeds: at once if there is nothing to wait for.
    void LoadAssetBundleAsync(const std::string& abName, const Action<>& onCreateCompleteHandler);
    void LoadAssetBundleAsyncByLua(const std::string& abName, const LuaFunctionHandle& onCreateCompleteHandler);
    // By the exact name.
    bool HaveBundle(const std::string& abName);

    // A template's root.
    SceneObject* LoadAsset(const std::string& abName, const std::string& assetName);
    std::shared_ptr<TextAsset> LoadTextAsset(const std::string& abName, const std::string& assetName);
    std::shared_ptr<Material> LoadMaterial(const std::string& abName, const std::string& assetName);
    std::shared_ptr<Font> LoadFontAsset(const std::string& abName, const std::string& assetName);
    std::shared_ptr<Sprite> LoadSpriteAsset(const std::string& abName, const std::string& assetName);
    std::shared_ptr<Texture> LoadTextureAsset(const std::string& abName, const std::string& assetName);
    std::shared_ptr<AudioClip> LoadAudioClipAsset(const std::string& abName, const std::string& assetName);
    // Nothing when the bundle, or one of its sprites, cannot be loaded.
    std::optional<std::vector<std::shared_ptr<Sprite>>> LoadAllSprites(const std::string& abName);

    std::vector<std::string> GetAllDependencies(const std::string& abName) const;
    // By the exact name, with the active variants put in.
    std::vector<std::string> GetAssetbundleDependencies(const std::string& abName) const;

    int BundleCount() const { return static_cast<int>(bundles.size()); }
    int PeakBundleCount() const { return peakBundleCount; }
    int PendingAsyncLoadCount() const { return static_cast<int>(asyncCreateList.size()); }
    int64_t FailedAssetBundleLoadCount() const { return failedAssetBundleLoadCount; }
    int64_t CompletedAsyncLoadCount() const { return completedAsyncLoadCount; }

    // The active variants, the most preferred first.
    std::vector<std::string> variants;

private:
    enum class Dependencies { Load, Loaded };

    template <class F>
    auto Guarded(const std::string& name, F load);
    template <class T>
    std::shared_ptr<T> Load(const std::shared_ptr<AssetBundle>& bundle, const std::string& assetName);
    std::shared_ptr<AssetBundle> LoadNow(const std::string& name, Dependencies dependencies);
    bool StartLoad(const std::string& abName, const Action<>& waiter);
    bool RequireFile(const std::string& path);
    void LoadDependencies(const std::string& abName);
    std::string RemapVariantn(const std::string& assetBundleName) const;
    void cacheAssetBundle(const std::string& abName, const std::shared_ptr<AssetBundle>& assetBundle);
    void Keep(const std::string& name, std::shared_ptr<AssetBundle> bundle);
    void Fail(const std::string& message);

    std::optional<AssetBundleManifest> manifest;
    std::map<std::string, std::shared_ptr<AssetBundle>> bundles;
    std::map<std::string, std::shared_ptr<CreateAssetBundleAsync>> asyncCreateList;
    int peakBundleCount = 0;
    int64_t failedAssetBundleLoadCount = 0;
    int64_t completedAsyncLoadCount = 0;
};

}  // namespace torvane
