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

void UploadImage(ImageUploadManager& self, string serverUrl, string localPath, string toFileName, Handler onComplete,
                 Handler onError, optional<string> parm) {
    self.UploadFile({serverUrl, localPath, toFileName, onComplete, nullptr, onError, parm.value_or("")});
}

void UploadImageWithProgress(ImageUploadManager& self, string serverUrl, string localPath, string toFileName,
                             Handler onComplete, Handler onProgress, Handler onError, optional<string> parm,
                             optional<int> timeout) {
    self.UploadFile({serverUrl, localPath, toFileName, onComplete, onProgress, onError, parm.value_or(""),
                     timeout.value_or(ImageUpload::DefaultTimeoutSeconds)});
}

}  // namespace

void BindTransfer(ScriptSurface& surface) {
    const auto host = surface.Host();
    host.Class<ImageUploadManager>("ImageUploadManager")
        .StaticProperty("Instance", [] { return Unowned(ImageUploadManager::Instance()); })
        .Method("UploadFile", &UploadImage)
        .Method("UploadFile", &UploadImageWithProgress);

    host.Statics("FileUploadManager").Static("UploadFile", &FileUploadManager::UploadFile);
    host.Class<UploadHelper>("UploadHelper")
        .Constructor<>()
        .Method("UploadFileByThread", &UploadHelper::UploadFileByThread)
        .Method("Stop", &UploadHelper::Stop);

    host.Class<SingleFileUpload, Component>("SingleFileUpload")
        .Method("Upload", &SingleFileUpload::Upload)
        .Method("Stop", &SingleFileUpload::Stop)
        .Property("FilePath", &SingleFileUpload::FilePath);

    host.Class<AndroidManager, Component>("AndroidManager")
        .Property("path", &AndroidManager::path)
        .Method("GetOthersIcon", &AndroidManager::GetOthersIcon)
        .Method("LoadLocalPic", &AndroidManager::LoadLocalPic)
        .Method("LoadHttpPic", &AndroidManager::LoadHttpPic)
        .Method("HttpUrlToLocalUrl", &AndroidManager::HttpUrlToLocalUrl)
        .Method("LoadReportPic", &AndroidManager::LoadReportPic)
        .Method("LoadMaterial", &AndroidManager::LoadMaterial)
        .Method("HttpUploadFile", &AndroidManager::HttpUploadFile)
        .Method("StartLoader", &AndroidManager::StartLoader)
        .Method("ReportloadFile", &AndroidManager::ReportloadFile)
        .Method("UploadFileByThreadWWW", &AndroidManager::UploadFileByThreadWWW)
        .Method("DownLoadFile", &AndroidManager::DownLoadFile)
        .Method("LoadVerInfo", &AndroidManager::LoadVerInfo)
        .Method("LoadFile", &AndroidManager::LoadFile);
}

}  // namespace torvane
