// The members of ChatDataManager that fetch, cache and read images, and upload files.
#include "base/files.h"
#include "base/log.h"
#include "base/url.h"
#include "binding/marshal.h"
#include "chat/chat_data_manager.h"
#include "core/loom.h"
#include "core/util_codes.h"
#include "core/util_files.h"
#include "engine/render/texture.h"
#include "engine/web/web_request.h"
#include "transfer/file_upload_manager.h"

namespace torvane {
namespace {

constexpr double DownloadSeconds = 10;
constexpr int BlankSide = 214;

// The presence of the optional decides, not its size: an empty file that was read is still passed
// on as an image of no bytes.
void Deliver(const LuaFunctionHandle& handler, const std::optional<Bytes>& image) {
    if (image) {
        handler(*image);
    } else {
        handler();
    }
}

// The url is taken by value because the coroutine goes on using it after the caller has returned.
Task<std::optional<Bytes>> DownloadToCache(std::string url) {
    if (!Url::Parse(url)) {
        Log::Error("创建聊天图片下载请求失败: the address is not an absolute URL");
        co_return std::nullopt;
    }
    auto request = WebRequest::Get(url);
    request.SetTimeout(DownloadSeconds);
    co_await request.Send();
    if (!request.Succeeded()) {
        Log::Error("聊天图片下载失败: " + request.Error());
        co_return std::nullopt;
    }
    try {
        // The cache is written before TakeData gives the bytes away. If writing fails, the result
        // is empty even though the download succeeded, so a delivered image is also a cached one.
        Util::CacheFor(Util::WebPicturePath(url), url, request.Data());
    } catch (const IOException& error) {
        Log::Error(std::string("保存聊天图片失败: ") + error.what());
        co_return std::nullopt;
    }
    co_return request.TakeData();
}

// Both parameters are owned by the coroutine and so last across the wait for the download.
Routine SaveImage(std::string url, LuaFunctionHandle handler) {
    Deliver(handler, co_await DownloadToCache(std::move(url)));
}

// Runs on a worker.
struct LoadLocalImageThreadClass {
    void operator()() {
        std::optional<Bytes> image;
        try {
            // Any failure to read leaves the image empty and is caught here, so the step that
            // answers the handler still runs.
            image = Files::Read(localUrl);
        } catch (const std::exception&) {
            Log::Info("WebException");
        }
        // The handler is called on the main thread, not on this worker. It is moved out of the
        // object, so an instance can run only once.
        Loom::QueueOnMainThread([handler = std::move(handler), image = std::move(image)] { Deliver(handler, image); });
    }

    std::string localUrl;
    LuaFunctionHandle handler;
};

}  // namespace

void ChatDataManager::SaveImageFromWeb(std::string imageUrl, LuaFunctionHandle handler) const {
    if (Loom* host = Loom::Current()) host->StartRoutine(SaveImage(std::move(imageUrl), std::move(handler)));
}

void ChatDataManager::LoadLocalImage(std::string path, LuaFunctionHandle handler) const {
    // Loom is set up here on the calling thread, before the worker starts, because the worker
    // hands its result back through it.
    Loom::Initialize();
    Loom::RunAsync(LoadLocalImageThreadClass{std::move(path), std::move(handler)});
}

bool ChatDataManager::CheckFileIsCache(std::string_view path) const {
    const bool cached = Files::Exists(path);
    Log::Info(cached ? "图片文件已经缓存" : "图片文件没有缓存");
    return cached;
}

std::shared_ptr<Texture2D> ChatDataManager::GetTexture2DByteArr(ByteView bytes) const {
    auto texture = std::make_shared<Texture2D>(BlankSide, BlankSide);
    // The return value is not needed: the blank texture made above is returned whether or not the
    // bytes could be loaded.
    texture->LoadImage(bytes);
    return texture;
}

void ChatDataManager::UploadFileByThread(std::string serverUrl, const std::string& localPath, std::string toFileName,
                                         LuaFunctionHandle complete, LuaFunctionHandle error) const {
    FileUploadManager::UploadFile(std::move(serverUrl), localPath, std::move(toFileName), std::move(complete),
                                  std::move(error));
}

}  // namespace torvane
