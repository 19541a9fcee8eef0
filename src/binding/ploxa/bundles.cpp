/*
 * Exposes asset loading to scripts: text assets, bundles and the Resources functions.
 */
#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "engine/bundles/asset_bundle.h"
#include "engine/bundles/resources.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_object.h"

namespace torvane {

void BindPloxaBundles(ScriptSurface& surface) {
    const auto ploxa = surface.Ploxa();
    ploxa.Class<TextAsset, Object>("TextAsset")
        .Property("Text", &TextAsset::Text)
        .Property("Bytes", &TextAsset::GetBytes);
    ploxa.Class<AssetBundle, Object>("AssetBundle")
        .Method("LoadTemplate", &AssetBundle::LoadTemplate, {"name"})
        .Method("LoadAllSprites", &AssetBundle::LoadAllSprites)
        .Method("Unload", &AssetBundle::Unload, {"unloadAll"});
    // A script cannot pick a C++ template argument, so each asset type needs its own name bound to
    // one instantiation of Resources::Load. To make another type loadable, add an entry here and
    // include its header.
    ploxa.Statics("Resources")
        .Static("LoadTexture", &Resources::Load<Texture2D>, {"name"})
        .Static("LoadSprite", &Resources::Load<Sprite>, {"name"})
        .Static("LoadMaterial", &Resources::Load<Material>, {"name"})
        .Static("LoadText", &Resources::Load<TextAsset>, {"name"})
        .Static("UnloadUnusedAssets", &Resources::UnloadUnusedAssets);
}

}  // namespace torvane
