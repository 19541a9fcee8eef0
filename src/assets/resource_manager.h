// The front end through which scripts and host components get assets, each by the path of its bundle and its name.
// What cannot be had is null, also before `Init`. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/action.h"
#include "base/bytes.h"
#include "binding/lua_value.h"

namespace torvane {

class AudioClip;
class Font;
class Material;
class SceneObject;
class Sprite;
class Texture;

namespace ResourceManager {

// Calling it again only reloads the manifest.
void Init();

// These four raise InvalidOperationException before `Init`.
void CreateAssetBundle(const std::string& abPath);
void CreateAssetBundleAsync(const std::string& abPath, const Action<>& onCompleteHandler);
void CreateAssetBundleAsyncByLua(const std::string& abPath, const LuaFunctionHandle& onCompleteHandler);
std::vector<std::string> GetGetAllDependencies(const std::string& abName);

SceneObject* GetSceneObjectTemplate(const std::string& abPath, const std::string& assetName);
SceneObject* GetSceneObjectInstance(const std::string& abPath, const std::string& assetName);
// "" when there is none.
std::string GetText(const std::string& abPath, const std::string& assetName);
std::optional<Bytes> GetBytes(const std::string& abPath, const std::string& assetName);
std::shared_ptr<Texture> GetTexture(const std::string& abPath, const std::string& assetName);
std::shared_ptr<Sprite> GetSprite(const std::string& abPath, const std::string& assetName);

// These are kept for the whole run once they have loaded.
std::shared_ptr<Material> GetMaterial(const std::string& abPath, const std::string& assetName);
std::shared_ptr<Font> GetFont(const std::string& abPath, const std::string& assetName);
std::shared_ptr<AudioClip> GetAudioClip(const std::string& abPath, const std::string& assetName);

// A sprite of the one atlas bundle; the path only keys the cache. IOException when that bundle cannot be loaded.
std::shared_ptr<Sprite> LoadAtlasSprite(const std::string& _spriteAtlasPath, const std::string& _spriteName);
void DeleteAtlas(const std::string& _spriteAtlasPath);

}  // namespace ResourceManager
}  // namespace torvane
