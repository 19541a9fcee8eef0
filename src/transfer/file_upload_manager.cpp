/*
 * Reads a file into memory on the calling thread, uploads it in a routine and passes the outcome
 * to the script's handlers. UploadFile makes a helper and returns it, so that the caller can stop
 * the upload later. The helper keeps handles of multipart uploads only, and those are what Stop
 * ends.
 */
#include "transfer/file_upload_manager.h"

#include "base/files.h"
#include "base/log.h"
#include "core/loom.h"
#include "transfer/upload_steps.h"

namespace torvane {
namespace {

Routine Run(FileUpload upload, LuaFunctionHandle onComplete, LuaFunctionHandle onError) {
    const bool succeeded = co_await UploadByEitherProtocol(std::move(upload));
    ReportUpload(succeeded, onComplete, onError);
}

}  // namespace

void UploadHelper::UploadFileByThread(std::string serverUrl, const std::string& localPath, std::string toFileName,
                                      LuaFunctionHandle handlerFun, LuaFunctionHandle handlerFun1) {
    Bytes bytes;
    try {
        bytes = Files::Read(localPath);
        if (bytes.empty()) throw IOException("upload file is empty: " + localPath);
    } catch (const std::exception& error) {
        Log::Error("读取上传文件失败: " + Describe(error));
        // Reported before the function returns, so through UploadFile the script may hear of the
        // failure before it has the helper.
        return ReportUpload(false, handlerFun, handlerFun1);
    }
    Loom* loom = Loom::Current();
    if (!loom) return ReportUpload(false, handlerFun, handlerFun1);  // the engine is stopping

    // Worked out now because serverUrl is moved from in the next statement.
    const bool multipart = !MediaUploadClient::IsTicketEndpoint(serverUrl);
    const RoutineHandle routine =
        loom->StartRoutine(Run({std::move(serverUrl), std::move(bytes), std::move(toFileName)}, std::move(handlerFun),
                               std::move(handlerFun1)));
    // Finished uploads are dropped at each new one, so the list doesn't grow with a helper's use.
    std::erase_if(multipartUploads, [](const RoutineHandle& upload) { return upload.IsDone(); });
    if (multipart) multipartUploads.push_back(routine);
}

void UploadHelper::Stop() {
    // The list is emptied first, so the loop walks a copy that nothing else can change.
    for (const RoutineHandle& upload : std::exchange(multipartUploads, {})) upload.Stop();
}

std::shared_ptr<UploadHelper> FileUploadManager::UploadFile(std::string url, const std::string& fileLoalPath,
                                                            std::string fileName, LuaFunctionHandle completeHanlder,
                                                            LuaFunctionHandle errorHandler) {
    auto helper = std::make_shared<UploadHelper>();
    helper->UploadFileByThread(std::move(url), fileLoalPath, std::move(fileName), std::move(completeHanlder),
                               std::move(errorHandler));
    return helper;
}

}  // namespace torvane
