/*
 * Registers the transfer classes, from image and file uploads to picture loading and updater
 * downloads, so that Lua scripts can call them by name. The image uploader goes through two free
 * functions, which pack the script's loose arguments into one upload description and fill in what
 * was left out. The other classes are bound by pointers to their own functions. No state is kept
 * here: BindTransfer works only on the surface it is given.
 */
#include "transfer/bindings.h"

#include "binding/surface.h"
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"
#include "platform/android_manager.h"
#include "transfer/file_upload_manager.h"
#include "transfer/image_upload_manager.h"
#include "transfer/single_file_upload.h"

namespace torvane {
namespace {

using Handler = LuaFunctionHandle;
using std::optional;
using std::string;

// Passes a null progress handler and stops at parm, so the timeout is whatever the upload
// description has by default.
void UploadImage(ImageUploadManager& self, string serverUrl, string localPath, string toFileName, Handler onComplete,
                 Handler onError, optional<string> parm) {
    self.UploadFile({serverUrl, localPath, toFileName, onComplete, nullptr, onError, parm.value_or("")});
}

// Only an omitted timeout falls back to the default. A 0 from the script is a value and is passed
// on as 0.
void UploadImageWithProgress(ImageUploadManager& self, string serverUrl, string localPath, string toFileName,
                             Handler onComplete, Handler onProgress, Handler onError, optional<string> parm,
                             optional<int> timeout) {
    self.UploadFile({serverUrl, localPath, toFileName, onComplete, onProgress, onError, parm.value_or(""),
                     timeout.value_or(ImageUpload::DefaultTimeoutSeconds)});
}

}  // namespace

void BindTransfer(ScriptSurface& surface) {
    const auto host = surface.Host();
    // Both overloads are called UploadFile, but their fifth argument differs: onError in the
    // first, onProgress in the second. A script that adds a progress handler must move onError to
    // sixth place. The names listed follow the order of the C++ parameters.
    host.Class<ImageUploadManager>("ImageUploadManager")
        .StaticProperty("Instance", [] { return Unowned(ImageUploadManager::Instance()); })
        .Method("UploadFile", &UploadImage, {"serverUrl", "localPath", "toFileName", "onComplete", "onError", "param"})
        .Method("UploadFile", &UploadImageWithProgress,
                {"serverUrl", "localPath", "toFileName", "onComplete", "onProgress", "onError", "param", "timeout"});

    // The call returns the UploadHelper it made, and that class is bound next, so a script can
    // call Stop on the result.
    host.Statics("FileUploadManager")
        .Static("UploadFile", &FileUploadManager::UploadFile,
                {"url", "localPath", "fileName", "onComplete", "onError"});
    host.Class<UploadHelper>("UploadHelper")
        .Constructor<>()
        .Method("UploadFileByThread", &UploadHelper::UploadFileByThread,
                {"serverUrl", "localPath", "toFileName", "onComplete", "onError"})
        .Method("Stop", &UploadHelper::Stop);

    host.Class<SingleFileUpload, Component>("SingleFileUpload")
        .Method("Upload", &SingleFileUpload::Upload, {"url", "localPath", "fileName", "onComplete", "onError"})
        .Method("Stop", &SingleFileUpload::Stop)
        .Property("FilePath", &SingleFileUpload::FilePath);

    // LoadVerInfo and LoadFile are bound as bare routines, while DownLoadFile picks one of them by
    // isVersion and starts it.
    host.Class<AndroidManager, Component>("AndroidManager")
        .Property("path", &AndroidManager::path)
        .Method("GetOthersIcon", &AndroidManager::GetOthersIcon, {"url", "handler"})
        .Method("LoadLocalPic", &AndroidManager::LoadLocalPic, {"path", "handler"})
        .Method("LoadHttpPic", &AndroidManager::LoadHttpPic, {"url", "handler"})
        .Method("HttpUrlToLocalUrl", &AndroidManager::HttpUrlToLocalUrl, {"url"})
        .Method("LoadReportPic", &AndroidManager::LoadReportPic, {"path", "target", "height", "width"})
        .Method("LoadMaterial", &AndroidManager::LoadMaterial, {"texture"})
        .Method("HttpUploadFile", &AndroidManager::HttpUploadFile, {"url", "filePath", "toFileName", "handler"})
        .Method("StartLoader", &AndroidManager::StartLoader, {"imagePath", "fileName", "url", "handler"})
        .Method("ReportloadFile", &AndroidManager::ReportloadFile, {"url", "filePaths", "handler"})
        .Method("UploadFileByThreadWWW", &AndroidManager::UploadFileByThreadWWW,
                {"serverUrl", "localPath", "toFileName", "completeHandler", "onError"})
        .Method("DownLoadFile", &AndroidManager::DownLoadFile, {"url", "fileName", "isVersion"})
        .Method("LoadVerInfo", &AndroidManager::LoadVerInfo, {"url", "fileName"})
        .Method("LoadFile", &AndroidManager::LoadFile, {"url", "fileName"});
}

}  // namespace torvane
