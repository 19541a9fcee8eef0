#pragma once

#include <string>

#include "sandbox/http_server.h"

namespace torvane::sandbox {

inline const std::string StoragePath = "/storage/";
inline const std::string ConfirmPath = "/api/public/media/confirm";
inline const std::string MultipartPath = "/upload";

// Adds the upload endpoints to the server of WebOrigin: the ticket at UploadPath, the object store, the confirmation
// and the older multipart upload. They take the tokens of `IssueToken`, each for its own account's names. An object
// that was confirmed, or came in a form, is the file of that name below `filesFolder`; until then it lies in
// `storageFolder`.
void ServeMedia(HttpServer& server, const std::string& storageFolder, const std::string& filesFolder);

}  // namespace torvane::sandbox
