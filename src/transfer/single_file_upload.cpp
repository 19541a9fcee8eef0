#include "transfer/single_file_upload.h"

#include <fmt/format.h>

#include "base/files.h"
#include "base/log.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "transfer/upload_steps.h"

namespace torvane {

void SingleFileUpload::Upload(std::string url, const std::string& fileLoalPath, std::string fileName,
                              LuaFunctionHandle completeHanlder, LuaFunctionHandle errorHandler) {
    if (!Files::Exists(fileLoalPath)) {
        ReportUpload(false, completeHanlder, errorHandler);
        return Log::Error("fileLoalPath:" + fileLoalPath + "不存在");
    }
    filePath = fileLoalPath;

    const double start = Time::RealtimeSinceStartup();
    Bytes bytes;
    if (!Log::Guard([&] { bytes = Files::Read(filePath); })) return ReportUpload(false, completeHanlder, errorHandler);
    Log::Error(fmt::format("url:{}/fileName:{}/filePath:{}/用时:{:.0f}/file size:{} 字节", url, fileName, filePath,
                           (Time::RealtimeSinceStartup() - start) * 1000, bytes.size()));
    StartRoutine(Post({std::move(url), std::move(bytes), std::move(fileName)}, std::move(completeHanlder),
                      std::move(errorHandler)));
}

Routine SingleFileUpload::Post(FileUpload upload, LuaFunctionHandle onComplete, LuaFunctionHandle onError) {
    ++running;
    const bool succeeded = co_await UploadAsForm(std::move(upload));
    if (--running == 0) Destroy(&GetSceneObject());
    ReportUpload(succeeded, onComplete, onError);
}

void SingleFileUpload::Stop() {
    StopAllRoutines();
    Destroy(&GetSceneObject());
}

}  // namespace torvane
