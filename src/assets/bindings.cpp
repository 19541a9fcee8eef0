/*
 * Makes the bundle manager and the resource functions callable from scripts. ABManager is
 * registered as a class whose methods need an instance, while the functions of ResourceManager are
 * registered as statics that work on the one manager in its state. In each entry the string is the
 * name for scripts and the braces name the arguments in the order of the C++ parameters, so a
 * changed signature needs its list changed too.
 */
#include "assets/bindings.h"

#include "assets/ab_manager.h"
#include "assets/resource_manager.h"
#include "binding/surface.h"
#include "engine/devices/audio.h"
#include "engine/render/font.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_object.h"

namespace torvane {

void BindAssets(ScriptSurface& surface) {
    const auto host = surface.Host();
    // A manager constructed by a script is not the one behind ResourceManager: it has its own
    // manifest, bundle map, variants and counters, and needs its own Initialize. The counters are
    // bound through their getters, but variants as the member itself.
    host.Class<ABManager>("ABManager")
        .Constructor<>()
        .Method("Initialize", &ABManager::Initialize)
        .Method("LoadAssetBundle", &ABManager::LoadAssetBundle, {"bundle"})
        .Method("LoadAssetBundleAsync", &ABManager::LoadAssetBundleAsync, {"bundle", "onLoaded"})
        .Method("LoadAssetBundleAsyncByLua", &ABManager::LoadAssetBundleAsyncByLua, {"bundle", "onLoaded"})
        .Method("HaveBundle", &ABManager::HaveBundle, {"bundle"})
        .Method("LoadAsset", &ABManager::LoadAsset, {"bundle", "asset"})
        .Method("LoadTextAsset", &ABManager::LoadTextAsset, {"bundle", "asset"})
        .Method("LoadMaterial", &ABManager::LoadMaterial, {"bundle", "asset"})
        .Method("LoadFontAsset", &ABManager::LoadFontAsset, {"bundle", "asset"})
        .Method("LoadSpriteAsset", &ABManager::LoadSpriteAsset, {"bundle", "asset"})
        .Method("LoadTextureAsset", &ABManager::LoadTextureAsset, {"bundle", "asset"})
        .Method("LoadAudioClipAsset", &ABManager::LoadAudioClipAsset, {"bundle", "asset"})
        .Method("GetAllDependencies", &ABManager::GetAllDependencies, {"bundle"})
        .Method("GetAssetbundleDependencies", &ABManager::GetAssetbundleDependencies, {"bundle"})
        .Field("variants", &ABManager::variants)
        .Property("BundleCount", &ABManager::BundleCount)
        .Property("PeakBundleCount", &ABManager::PeakBundleCount)
        .Property("PendingAsyncLoadCount", &ABManager::PendingAsyncLoadCount)
        .Property("FailedAssetBundleLoadCount", &ABManager::FailedAssetBundleLoadCount)
        .Property("CompletedAsyncLoadCount", &ABManager::CompletedAsyncLoadCount);

    // Scripts find these functions by their strings, so a C++ function can be renamed as long as
    // its string, such as GetGetAllDependencies, stays. Init comes first: before it, the
    // CreateAssetBundle group and GetGetAllDependencies throw, while the getters from
    // GetSceneObjectTemplate to GetAudioClip give null or an empty value.
    host.Statics("ResourceManager")
        .Static("Init", &ResourceManager::Init)
        .Static("CreateAssetBundle", &ResourceManager::CreateAssetBundle, {"bundle"})
        .Static("CreateAssetBundleAsync", &ResourceManager::CreateAssetBundleAsync, {"bundle", "onLoaded"})
        .Static("CreateAssetBundleAsyncByLua", &ResourceManager::CreateAssetBundleAsyncByLua, {"bundle", "onLoaded"})
        .Static("GetGetAllDependencies", &ResourceManager::GetGetAllDependencies, {"bundle"})
        .Static("GetSceneObjectTemplate", &ResourceManager::GetSceneObjectTemplate, {"bundle", "asset"})
        .Static("GetSceneObjectInstance", &ResourceManager::GetSceneObjectInstance, {"bundle", "asset"})
        .Static("GetText", &ResourceManager::GetText, {"bundle", "asset"})
        .Static("GetBytes", &ResourceManager::GetBytes, {"bundle", "asset"})
        .Static("GetTexture", &ResourceManager::GetTexture, {"bundle", "asset"})
        .Static("GetSprite", &ResourceManager::GetSprite, {"bundle", "asset"})
        .Static("GetMaterial", &ResourceManager::GetMaterial, {"bundle", "asset"})
        .Static("GetFont", &ResourceManager::GetFont, {"bundle", "asset"})
        .Static("GetAudioClip", &ResourceManager::GetAudioClip, {"bundle", "asset"})
        .Static("LoadAtlasSprite", &ResourceManager::LoadAtlasSprite, {"atlas", "sprite"})
        .Static("DeleteAtlas", &ResourceManager::DeleteAtlas, {"atlas"});
}

}  // namespace torvane
