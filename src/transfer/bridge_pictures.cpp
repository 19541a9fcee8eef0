// The members of AndroidManager that fetch, cache and load pictures.
#include "base/files.h"
#include "base/log.h"
#include "binding/marshal.h"
#include "core/loom.h"
#include "core/util_codes.h"
#include "core/util_files.h"
#include "engine/canvas/image.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_object.h"
#include "engine/web/web_request.h"
#include "platform/android_manager.h"

namespace torvane {
namespace {

WebRequest LocalFile(const std::string& path) {
    auto request = WebRequest::Get((path.starts_with('/') ? "file://" : "file:///") + path);
    request.AllowLocalFile();
    return request;
}

// A picture from a slow server takes as long as it keeps coming.
constexpr double PictureSilenceSeconds = 30;

WebRequest WebPicture(std::string url) {
    auto request = WebRequest::Get(std::move(url));
    request.SetSilenceLimit(PictureSilenceSeconds);
    return request;
}

// Null, after a warning, when the request fails or what it brings is no picture.
Task<std::shared_ptr<Texture2D>> LoadTexture(WebRequest request) {
    co_await request.Send();
    try {
        if (!request.Succeeded()) throw IOException(request.Error());
        co_return Texture2D::Decode(request.Data());
    } catch (const Exception& error) {
        Log::Warning(std::string("A picture could not be loaded: ") + error.what());
        co_return nullptr;
    }
}

// Scripts are given the picture as it is cached, so that it looks the same on the first load and on later ones.
std::shared_ptr<Texture2D> Redecoded(ByteView jpgData) {
    auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGB24);
    texture->LoadImage(jpgData);
    return texture;
}

Routine LoadLocal(std::string path, LuaFunctionHandle handler) {
    const auto texture = co_await LoadTexture(LocalFile(path));
    texture ? handler(Redecoded(texture->EncodeToJPG())) : handler();
}

Routine DownloadIcon(std::string url, std::string cachePath, LuaFunctionHandle handler) {
    const auto texture = co_await LoadTexture(WebPicture(url));
    if (!texture) {
        handler();
        co_return;
    }
    Bytes jpgData = texture->EncodeToJPG();
    handler(Redecoded(jpgData), cachePath);
    Loom::RunAsync([cachePath, url, jpgData = std::move(jpgData)] { Util::CacheFor(cachePath, url, jpgData); });
}

Routine CopyWebPicture(std::string url, std::string path, LuaFunctionHandle handler) {
    const auto texture = co_await LoadTexture(WebPicture(url));
    if (texture) Util::CacheFor(path, url, texture->EncodeToJPG());
    texture ? handler(path, texture) : handler();
}

Routine ShowPicture(std::string path, Ref<SceneObject> object, Rect area) {
    const auto texture = co_await LoadTexture(LocalFile(path));
    if (!texture || !object) co_return;
    Image* image = object->GetComponent<Image>();
    if (!image) throw InvalidOperationException("LoadReportPic: " + object->Name() + " has no Image");
    image->SetSprite(std::make_shared<Sprite>(texture, area, Vector2(0)));
}

}  // namespace

std::string AndroidManager::path() const { return Application::PersistentDataPath() + "/image/"; }

void AndroidManager::GetOthersIcon(std::string url, LuaFunctionHandle handler) {
    std::string cachePath = path() + Util::GetStrHashCode(url) + ".png";
    if (Util::IsCachedFor(cachePath, url)) {
        Log::Info("图片已经缓存:");
        LoadLocalPic(std::move(cachePath), std::move(handler));
    } else {
        Log::Info("图片没有缓存");
        StartRoutine(DownloadIcon(std::move(url), std::move(cachePath), std::move(handler)));
    }
}

void AndroidManager::LoadLocalPic(std::string localUrl, LuaFunctionHandle handler) {
    StartRoutine(LoadLocal(std::move(localUrl), std::move(handler)));
}

void AndroidManager::LoadHttpPic(const std::string& imgUrl, LuaFunctionHandle handler) {
    StartRoutine(CopyWebPicture(imgUrl, HttpUrlToLocalUrl(imgUrl), std::move(handler)));
}

// A copy that another URL left there is removed, so that a script that finds a file at the path may show it.
std::string AndroidManager::HttpUrlToLocalUrl(const std::string& imgUrl) const {
    std::string path = Util::WebPicturePath(imgUrl);
    if (Files::Exists(path) && !Util::IsCachedFor(path, imgUrl)) Files::Delete(path);
    return path;
}

void AndroidManager::LoadReportPic(std::string filepath, SceneObject& obj, float height, float width) {
    StartRoutine(ShowPicture(std::move(filepath), obj, {0, 0, height, width}));
}

std::shared_ptr<Material> AndroidManager::LoadMaterial(std::shared_ptr<Texture> t) const {
    auto material = Material::Create("UI/Default");
    material->SetTexture("_Texture", std::move(t));
    return material;
}

}  // namespace torvane
