// What the upload front-ends have in common. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "binding/lua_value.h"
#include "engine/scene/routine.h"
#include "transfer/media_upload_client.h"

namespace torvane {

struct FileUpload {
    std::string url;
    Bytes bytes;
    std::string objectName;
    std::string contentType{MediaUploadClient::OctetStream};

    // For the multipart protocol: its time-out in seconds, and how its two kinds of failure begin in the log.
    int timeout = MediaUploadClient::RequestTimeoutSeconds;
    std::string_view startFailure = "创建上传请求失败: ";
    std::string_view failure = "上传失败: ";
};

// Both log why they failed, and stopping one aborts its request.
//
// The older protocol: a form with the one field "uploadfile", under the bearer header.
Task<bool> UploadAsForm(FileUpload upload);
// By the protocol that the URL speaks.
Task<bool> UploadByEitherProtocol(FileUpload upload);

// Calls a script's handler, if there is one. When it fails, `failure` and the error are logged.
void CallHandler(const LuaFunctionHandle& handler, const LuaValues& arguments, std::string_view failure);
// Calls the one of the two handlers that fits the outcome.
void ReportUpload(bool succeeded, const LuaFunctionHandle& onComplete, const LuaFunctionHandle& onError,
                  const LuaValues& arguments = {});

}  // namespace torvane
