/*
 * Hands out assets by bundle path and asset name through one ABManager, which Init creates and
 * which lives in Slot<State>. Materials, fonts and audio clips are also cached here, and sprite
 * atlases stay under the caller's path until DeleteAtlas; other assets are asked of the manager
 * each time. Calls that go through RequireManager throw before Init, whereas those that go through
 * Load give null.
 */
#include "assets/resource_manager.h"

#include <map>

#include "assets/ab_manager.h"
#include "base/log.h"
#include "engine/devices/audio.h"
#include "engine/render/font.h"
#include "engine/render/sprite.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"

namespace torvane::ResourceManager {
namespace {

constexpr const char* AtlasBundle = "ui/atals/poker.assetbundle";

using Atlas = std::vector<std::shared_ptr<Sprite>>;
// By bundle path and asset name, kept apart so that "a_b", "c" and "a", "b_c" are two assets.
template <class T>
using Cache = std::map<std::pair<std::string, std::string>, std::shared_ptr<T>>;

struct State {
    std::map<std::string, Atlas> m_pAtlasDic;
    std::shared_ptr<ABManager> abManager;
    Cache<Material> myMaterials;
    Cache<Font> myFonts;
    Cache<AudioClip> myAudioClips;
};

ABManager& RequireManager() {
    const auto& manager = Slot<State>().abManager;
    if (!manager) throw InvalidOperationException("ResourceManager.Init has not been called");
    return *manager;
}

template <class Result>
using Loader = Result (ABManager::*)(const std::string&, const std::string&);

// Calls the given ABManager method on the shared manager. Result has to be a type that nullptr
// converts to, which holds for both raw and shared pointers.
template <class Result>
Result Load(Loader<Result> load, const std::string& abPath, const std::string& assetName) {
    ABManager* manager = Slot<State>().abManager.get();
    return manager ? (manager->*load)(abPath, assetName) : nullptr;
}

// A dead entry is loaded again and replaced. A failed load is not stored, so the next call tries
// again. The key is the path as given: "UI/A" and "ui/a" take two entries, although the manager
// normalises both to one bundle.
template <class T>
std::shared_ptr<T> Cached(Cache<T>& cache, Loader<std::shared_ptr<T>> load, const std::string& abPath,
                          const std::string& assetName) {
    const auto found = cache.find({abPath, assetName});
    if (found != cache.end() && IsAlive(found->second)) return found->second;
    const auto asset = Load(load, abPath, assetName);
    if (asset) cache[{abPath, assetName}] = asset;
    return asset;
}

std::shared_ptr<Sprite> SpriteFormAtlas(const Atlas& atlas, const std::string& spriteName) {
    for (const auto& sprite : atlas) {
        // The test for life comes first, so that a destroyed sprite is passed over and not asked
        // for its name.
        if (IsAlive(sprite) && sprite->Name() == spriteName) return sprite;
    }
    Log::Warning("图片名:" + spriteName + ";在图集中找不到");
    return nullptr;
}

// Null means either that the atlas is not kept or that it has no such sprite; only the second case
// logs a warning.
std::shared_ptr<Sprite> FindSpriteFormBuffer(const std::string& atlasPath, const std::string& spriteName) {
    const auto& atlases = Slot<State>().m_pAtlasDic;
    const auto atlas = atlases.find(atlasPath);
    return atlas == atlases.end() ? nullptr : SpriteFormAtlas(atlas->second, spriteName);
}

}  // namespace

// A repeated call keeps the manager, with its bundles and counters, and only has the manifest read
// again.
void Init() {
    auto& manager = Slot<State>().abManager;
    if (!manager) manager = std::make_shared<ABManager>();
    manager->Initialize();
}

// The bundle is dropped here but stays in the manager, where later calls find it. A failed load
// shows only in the manager's log entry and counter.
void CreateAssetBundle(const std::string& abPath) { RequireManager().LoadAssetBundle(abPath); }

void CreateAssetBundleAsync(const std::string& abPath, const Action<>& onCompleteHandler) {
    RequireManager().LoadAssetBundleAsync(abPath, onCompleteHandler);
}

void CreateAssetBundleAsyncByLua(const std::string& abPath, const LuaFunctionHandle& onCompleteHandler) {
    RequireManager().LoadAssetBundleAsyncByLua(abPath, onCompleteHandler);
}

std::vector<std::string> GetGetAllDependencies(const std::string& abName) {
    return RequireManager().GetAllDependencies(abName);
}

SceneObject* GetSceneObjectTemplate(const std::string& abPath, const std::string& assetName) {
    return Load(&ABManager::LoadAsset, abPath, assetName);
}

SceneObject* GetSceneObjectInstance(const std::string& abPath, const std::string& assetName) {
    // The caller gets a new instance, and the template stays as it is for further copies.
    if (SceneObject* original = GetSceneObjectTemplate(abPath, assetName)) return &Instantiate(*original);
    Log::Error("创建的文件不存在:" + assetName);
    return nullptr;
}

std::string GetText(const std::string& abPath, const std::string& assetName) {
    const auto asset = Load(&ABManager::LoadTextAsset, abPath, assetName);
    // A missing asset and an empty text look the same here. GetBytes tells them apart, as it gives
    // no value for a missing asset.
    return asset ? asset->Text() : "";
}

std::optional<Bytes> GetBytes(const std::string& abPath, const std::string& assetName) {
    const auto asset = Load(&ABManager::LoadTextAsset, abPath, assetName);
    return asset ? std::optional(asset->GetBytes()) : std::nullopt;
}

std::shared_ptr<Texture> GetTexture(const std::string& abPath, const std::string& assetName) {
    return Load(&ABManager::LoadTextureAsset, abPath, assetName);
}

std::shared_ptr<Sprite> GetSprite(const std::string& abPath, const std::string& assetName) {
    // Only logs: Load below then finds no manager and returns null.
    if (!Slot<State>().abManager) Log::Error("有一个空的ABManager,所以获取不了资源");
    return Load(&ABManager::LoadSpriteAsset, abPath, assetName);
}

std::shared_ptr<Material> GetMaterial(const std::string& abPath, const std::string& assetName) {
    return Cached(Slot<State>().myMaterials, &ABManager::LoadMaterial, abPath, assetName);
}

std::shared_ptr<Font> GetFont(const std::string& abPath, const std::string& assetName) {
    return Cached(Slot<State>().myFonts, &ABManager::LoadFontAsset, abPath, assetName);
}

std::shared_ptr<AudioClip> GetAudioClip(const std::string& abPath, const std::string& assetName) {
    return Cached(Slot<State>().myAudioClips, &ABManager::LoadAudioClipAsset, abPath, assetName);
}

// Looks in the kept atlas first and otherwise loads the sprites of AtlasBundle, whichever path is
// given; the path is the key they are kept under. A name that a kept atlas lacks therefore causes
// another load, which replaces that atlas, and a second warning if the name is still not found.
std::shared_ptr<Sprite> LoadAtlasSprite(const std::string& _spriteAtlasPath, const std::string& _spriteName) {
    if (auto sprite = FindSpriteFormBuffer(_spriteAtlasPath, _spriteName)) return sprite;
    auto atlas = RequireManager().LoadAllSprites(AtlasBundle);
    if (!atlas) throw IOException(std::string("The atlas bundle cannot be loaded: ") + AtlasBundle);
    return SpriteFormAtlas(Slot<State>().m_pAtlasDic[_spriteAtlasPath] = std::move(*atlas), _spriteName);
}

// An unknown path is ignored. Sprites that callers still hold live on through their shared
// pointers, and the bundle itself stays with the manager.
void DeleteAtlas(const std::string& _spriteAtlasPath) { Slot<State>().m_pAtlasDic.erase(_spriteAtlasPath); }

}  // namespace torvane::ResourceManager
