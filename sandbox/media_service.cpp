#include "sandbox/media_service.h"

#include "base/digest.h"
#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "sandbox/accounts.h"
#include "sandbox/sandbox.h"

namespace torvane::sandbox {
namespace {

bool MayWrite(std::string_view token, const std::string& name) {
    const auto uid = AccountOf(token);
    return uid && name.starts_with(*uid + "/") && !Contains(name, "../");
}

// What lets the holder of a ticket, and nobody who merely knows the name, write to the store.
std::string Permit(const std::string& name, const std::string& contentType, size_t size) {
    return Sha256Hex(AsBytes(name + "\n" + contentType + "\n" + std::to_string(size)));
}

Response Store(const std::string& folder, const std::string& name, ByteView content) {
    const std::string path = Files::Inside(folder, name).value();
    Files::CreateFolder(Files::FolderOf(path));
    Files::Replace(path, content, Files::Durability::Cached);
    return Response::JsonText(R"({"ok":true})");
}

Response Forbidden() { return Response::Text("Not this account's object.", 403); }

Response Ticket(const Request& request) {
    const Json asked = ParseJson(request.body);
    const std::string name = asked.at("fileName");
    if (!MayWrite(asked.at("token").get<std::string>(), name)) return Forbidden();
    const std::string permit = Permit(name, asked.at("contentType"), asked.at("size"));
    return Response::JsonText(ToJsonText({{"uploadUrl", WebOrigin + StoragePath + name + "?permit=" + permit},
                                          {"objectKey", name},
                                          {"confirmUrl", ConfirmPath}}));
}

Response Put(const Request& request, const std::string& storage) {
    const std::string name = request.path.substr(StoragePath.size());
    if (request.Query("permit") != Permit(name, request.Header("Content-Type"), request.body.size()))
        return Forbidden();
    if (request.Header("x-oss-forbid-overwrite") == "true" && Files::Exists(Files::Combine(storage, name))) {
        return Response::Text("The object exists.", 409);
    }
    return Store(storage, name, AsBytes(request.body));
}

Response Confirm(const Request& request, const std::string& storage, const std::string& files) {
    const Json asked = ParseJson(request.body);
    const std::string name = asked.at("objectKey");
    if (!MayWrite(asked.at("token").get<std::string>(), name)) return Forbidden();
    const Bytes stored = Files::Read(Files::Combine(storage, name));
    if (asked.at("size") != stored.size() || asked.at("sha256") != Sha256Hex(stored)) {
        return Response::Text("Another object is stored under that name.", 422);
    }
    return Store(files, name, stored);
}

Response Multipart(const Request& request, const std::string& files) {
    constexpr std::string_view Bearer = "Bearer ";
    const std::string authorization = request.Header("Authorization");
    if (!authorization.starts_with(Bearer)) return Response::Text("No bearer token.", 401);
    for (const char* field : {"uploadfile", "fileUpload"}) {
        if (const auto found = request.form.find(field); found != request.form.end()) {
            const Request::FormPart& file = found->second;
            if (!MayWrite(authorization.substr(Bearer.size()), file.fileName)) return Forbidden();
            return Store(files, file.fileName, AsBytes(file.content));
        }
    }
    return Response::Text("No file in the form.", 400);
}

}  // namespace

void ServeMedia(HttpServer& server, const std::string& storageFolder, const std::string& filesFolder) {
    server.Route("POST", UploadPath, Ticket);
    server.Route("PUT", StoragePath, [=](const Request& request) { return Put(request, storageFolder); });
    server.Route("POST", ConfirmPath,
                 [=](const Request& request) { return Confirm(request, storageFolder, filesFolder); });
    server.Route("POST", MultipartPath, [=](const Request& request) { return Multipart(request, filesFolder); });
}

}  // namespace torvane::sandbox
