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
    host.Class<ABManager>("ABManager")
        .Constructor<>()
        .Method("Initialize", &ABManager::Initialize)
        .Method("LoadAssetBundle", &ABManager::LoadAssetBundle)
        .Method("LoadAssetBundleAsync", &ABManager::LoadAssetBundleAsync)
        .Method("LoadAssetBundleAsyncByLua", &ABManager::LoadAssetBundleAsyncByLua)
        .Method("HaveBundle", &ABManager::HaveBundle)
        .Method("LoadAsset", &ABManager::LoadAsset)
        .Method("LoadTextAsset", &ABManager::LoadTextAsset)
        .Method("LoadMaterial", &ABManager::LoadMaterial)
        .Method("LoadFontAsset", &ABManager::LoadFontAsset)
        .Method("LoadSpriteAsset", &ABManager::LoadSpriteAsset)
        .Method("LoadTextureAsset", &ABManager::LoadTextureAsset)
        .Method("LoadAudioClipAsset", &ABManager::LoadAudioClipAsset)
        .Method("GetAllDependencies", &ABManager::GetAllDependencies)
        .Method("GetAssetbundleDependencies", &ABManager::GetAssetbundleDependencies)
        .Property("BundleCount", &ABManager::BundleCount)
        .Property("PeakBundleCount", &ABManager::PeakBundleCount)
        .Property("PendingAsyncLoadCount", &ABManager::PendingAsyncLoadCount)
        .Property("FailedAssetBundleLoadCount", &ABManager::FailedAssetBundleLoadCount)
        .Property("CompletedAsyncLoadCount", &ABManager::CompletedAsyncLoadCount);

    host.Statics("ResourceManager")
        .Static("Init", &ResourceManager::Init)
        .Static("CreateAssetBundle", &ResourceManager::CreateAssetBundle)
        .Static("CreateAssetBundleAsync", &ResourceManager::CreateAssetBundleAsync)
        .Static("CreateAssetBundleAsyncByLua", &ResourceManager::CreateAssetBundleAsyncByLua, {"bundle", "onLoaded"})
        .Static("GetGetAllDependencies", &ResourceManager::GetGetAllDependencies)
        .Static("GetSceneObjectTemplate", &ResourceManager::GetSceneObjectTemplate, {"bundle", "asset"})
        .Static("GetSceneObjectInstance", &ResourceManager::GetSceneObjectInstance, {"bundle", "asset"})
        .Static("GetText", &ResourceManager::GetText, {"bundle", "asset"})
        .Static("GetBytes", &ResourceManager::GetBytes, {"bundle", "asset"})
        .Static("GetTexture", &ResourceManager::GetTexture, {"bundle", "asset"})
        .Static("GetSprite", &ResourceManager::GetSprite, {"bundle", "asset"})
        .Static("GetMaterial", &ResourceManager::GetMaterial, {"bundle", "asset"})
        .Static("GetFont", &ResourceManager::GetFont, {"bundle", "asset"})
        .Static("GetAudioClip", &ResourceManager::GetAudioClip, {"bundle", "asset"})
        .Static("LoadAtlasSprite", &ResourceManager::LoadAtlasSprite)
        .Static("DeleteAtlas", &ResourceManager::DeleteAtlas);
}

}  // namespace torvane
