#include "transfer/upload_steps.h"

#include "base/errors.h"
#include "base/log.h"
#include "engine/web/web_request.h"

namespace torvane {
namespace {

bool Failed(std::string_view prefix, std::string_view reason = "") {
    Log::Error(std::string(prefix).append(reason));
    return false;
}

}  // namespace

Task<bool> UploadAsForm(FileUpload upload) {
    using namespace MediaUploadClient;
    if (!co_await PrepareAuthorization()) co_return Failed(AuthorizationLost);
    try {
        std::vector<FormField> form;
        form.push_back(FormField::File("uploadfile", std::move(upload.bytes), upload.objectName, upload.contentType));
        auto request = WebRequest::PostForm(upload.url, std::move(form));
        AuthorizeLegacyUpload(request, upload.objectName);
        request.SetTimeout(upload.timeout);
        co_await request.Send();
        if (!OwnsUploadPath(upload.objectName)) co_return Failed(upload.failure, AccountSwitched);
        co_return IsSuccessfulResponse(request) || Failed(upload.failure, request.Error());
    } catch (const std::exception& error) {
        co_return Failed(upload.startFailure, Describe(error));
    }
}

Task<bool> UploadByEitherProtocol(FileUpload upload) {
    if (!MediaUploadClient::IsTicketEndpoint(upload.url)) co_return co_await UploadAsForm(std::move(upload));
    const auto failure =
        co_await MediaUploadClient::Upload(upload.url, std::move(upload.bytes), upload.objectName, upload.contentType);
    co_return !failure || Failed(*failure);
}

void CallHandler(const LuaFunctionHandle& handler, const LuaValues& arguments, std::string_view failure) {
    try {
        handler.Call(arguments);
    } catch (const std::exception& error) {
        Failed(failure, Describe(error));
    }
}

void ReportUpload(bool succeeded, const LuaFunctionHandle& onComplete, const LuaFunctionHandle& onError,
                  const LuaValues& arguments) {
    if (succeeded) return CallHandler(onComplete, arguments, "Upload success callback failed: ");
    CallHandler(onError, arguments, "Upload error callback failed: ");
}

}  // namespace torvane
