// The members of AndroidManager that upload picked and reported images, and download for the scripts' updater.
#include <fmt/format.h>

#include <algorithm>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/text.h"
#include "core/util.h"
#include "core/util_files.h"
#include "engine/web/web_request.h"
#include "lua/lua_manager.h"
#include "platform/android_manager.h"
#include "transfer/image_upload_manager.h"
#include "transfer/upload_steps.h"

namespace torvane {
namespace {

constexpr uint64_t MaxPickedImageBytes = 20 * 1024 * 1024;
constexpr int PickedImageTimeoutSeconds = 90;
constexpr size_t MaxUpdaterFileBytes = 512 * 1024 * 1024;

std::string ContentTypeOf(std::string_view path) {
    const std::string extension = ToLower(Files::ExtensionOf(path));
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    return std::string(extension == ".png" ? "image/png" : MediaUploadClient::OctetStream);
}

Task<bool> UploadPickedImage(std::string url, std::string filePath, std::string toFileName) {
    FileUpload upload{url,
                      {},
                      toFileName,
                      ContentTypeOf(filePath),
                      PickedImageTimeoutSeconds,
                      "创建图片上传请求失败: ",
                      "图片上传失败: "};
    try {
        if (url.empty() || toFileName.empty() || !Files::Exists(filePath)) {
            throw IOException("upload image path is unavailable: " + filePath);
        }
        if (const uint64_t length = Files::Length(filePath); length == 0 || length > MaxPickedImageBytes) {
            throw IOException(fmt::format("upload image size is invalid: {}", length));
        }
        upload.bytes = Files::Read(filePath, MaxPickedImageBytes);
    } catch (const std::exception& error) {
        Log::Error("读取上传图片失败: " + Describe(error));
        co_return false;
    }
    co_return co_await UploadByEitherProtocol(std::move(upload));
}

Routine ReportOutcome(Task<bool> upload, LuaFunctionHandle handler) {
    const bool succeeded = co_await upload;
    CallHandler(handler, succeeded ? LuaValues{"ok"} : LuaValues(), "图片上传回调失败: ");
}

Routine UploadReportImages(std::string url, std::vector<std::optional<std::string>> filePaths, std::string folder,
                           LuaFunctionHandle handler) {
    const std::string uid = Util::Values().MediaUid;
    Json uploaded = Json::array();
    for (const auto& path : filePaths) {
        if (Util::Values().MediaUid != uid) break;
        if (!path || path->empty() || *path == "New Text") continue;  // the text of a slot that was never filled

        FileUpload upload{.url = url, .startFailure = "创建举报图片上传请求失败: ", .failure = "举报图片上传失败: "};
        try {
            upload.bytes = Files::Read(*path);
            if (upload.bytes.empty()) throw IOException("report image is empty: " + *path);
            upload.objectName = MediaUploadClient::ReportObjectName(uid, upload.bytes);
        } catch (const std::exception& error) {
            Log::Error("读取举报图片失败: " + Describe(error));
            continue;
        }
        const std::string entry = folder + upload.objectName;
        if (co_await UploadByEitherProtocol(std::move(upload))) uploaded.push_back(entry);
    }
    if (Util::Values().MediaUid != uid) uploaded.clear();
    handler(ToJsonText(uploaded));
}

bool HasParentSegment(std::string_view name) {
    const std::string slashed = ReplaceAll(name, "\\", "/");
    return std::ranges::count(Split(slashed, "/"), "..") > 0;
}

// Fetches `url` + `fileName` into the file `path` + `name`. A file that cannot be written raises.
Task<bool> Download(std::string url, std::string fileName, std::string path, std::string name, std::string success) {
    auto request = WebRequest::Get(url + fileName);
    request.SetMaxBytes(MaxUpdaterFileBytes);
    if (HasParentSegment(name)) {
        Log::Error("An updater file's name may not hold \"..\": " + name);
    } else {
        co_await request.Send();
    }
    if (!MediaUploadClient::IsSuccessfulResponse(request)) {
        Log::Info("download fail :" + fileName);
        co_return false;
    }
    Log::Info(success + fileName);
    Files::CreateFolder(Files::FolderOf(path + name));
    Files::Replace(path + name, request.Data());
    Log::Info("写入文件成功：" + path + name);
    co_return true;
}

}  // namespace

void AndroidManager::HttpUploadFile(std::optional<std::string> url, std::optional<std::string> filePath,
                                    std::optional<std::string> toFileName, LuaFunctionHandle handler) {
    StartRoutine(ReportOutcome(UploadPickedImage(url.value_or(""), filePath.value_or(""), toFileName.value_or("")),
                               std::move(handler)));
}

void AndroidManager::StartLoader(std::optional<std::string> imagePath, std::optional<std::string> fileName,
                                 std::optional<std::string> url, LuaFunctionHandle handler) {
    Log::Info(fmt::format("StartLoader imagePath={} fileName={} url={}", imagePath.value_or(""), fileName.value_or(""),
                          url.value_or("")));
    HttpUploadFile(std::move(url), std::move(imagePath), std::move(fileName), std::move(handler));
}

void AndroidManager::ReportloadFile(std::string url, std::optional<std::vector<std::optional<std::string>>> filePaths,
                                    LuaFunctionHandle handler) {
    if (!filePaths) filePaths.emplace();
    StartRoutine(UploadReportImages(std::move(url), std::move(*filePaths), path(), std::move(handler)));
}

void AndroidManager::UploadFileByThreadWWW(std::string serverUrl, std::string localPath, std::string toFileName,
                                           LuaFunctionHandle completeHandler, LuaFunctionHandle errorHandler) const {
    ImageUploadManager::Instance().UploadFile({std::move(serverUrl), std::move(localPath), std::move(toFileName),
                                               std::move(completeHandler), nullptr, std::move(errorHandler)});
}

void AndroidManager::DownLoadFile(std::string url, std::string fileName, bool isvesion) {
    StartRoutine(isvesion ? LoadVerInfo(std::move(url), std::move(fileName))
                          : LoadFile(std::move(url), std::move(fileName)));
}

Routine AndroidManager::LoadVerInfo(std::string url, std::string fileName) {
    const bool succeeded = co_await Download(std::move(url), fileName, Application::PersistentDataPath(), fileName,
                                             "download version file success");
    if (succeeded) Log::Info("加载：" + fileName);
    Util::CallMethod("GameUpdateManager", "VesionOver", {succeeded ? 1 : 0});
}

Routine AndroidManager::LoadFile(std::string url, std::string fileName) {
    const bool succeeded = co_await Download(std::move(url), fileName, Util::DataPath(),
                                             fileName.substr(0, fileName.find('?')), "download file success :");
    Util::CallMethod("GameUpdateManager", "FileOver", {succeeded ? 1 : 0});
}

}  // namespace torvane
