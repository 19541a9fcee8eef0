// File uploads that run on the dispatcher's component, by the protocol that their URL speaks. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "binding/lua_value.h"
#include "engine/scene/routine.h"

namespace torvane {

// An upload goes on when its helper is dropped.
class UploadHelper {
public:
    // Calls exactly one of the handlers, without arguments: the first when the file is stored as `toFileName`, the
    // second after logging why it is not. For a file that cannot be read this happens before the call returns.
    void UploadFileByThread(std::string serverUrl, const std::string& localPath, std::string toFileName,
                            LuaFunctionHandle handlerFun, LuaFunctionHandle handlerFun1);

    // Ends a multipart upload without a handler's call. A ticketed one goes on, and reports.
    void Stop();

private:
    std::vector<RoutineHandle> multipartUploads;
};

namespace FileUploadManager {

// Starts an upload on a new helper.
std::shared_ptr<UploadHelper> UploadFile(std::string url, const std::string& fileLoalPath, std::string fileName,
                                         LuaFunctionHandle completeHanlder, LuaFunctionHandle errorHandler);

}  // namespace FileUploadManager
}  // namespace torvane
