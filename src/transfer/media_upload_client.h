// The one place that decides whether a file may be uploaded for the signed-in account, and the ticketed upload. It
// reads the endpoint, the account and the token from `Util`. The token is a secret: it goes to the configured endpoint
// and its confirmation address only, over HTTPS and without redirects, and into no message. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "engine/scene/routine.h"

namespace torvane {

class WebRequest;

namespace MediaUploadClient {

inline constexpr int RequestTimeoutSeconds = 100;
inline constexpr std::string_view OctetStream = "application/octet-stream";
inline constexpr std::string_view AuthorizationLost = "上传认证失效，请重新登录后重试";
inline constexpr std::string_view AccountSwitched = "上传账号已切换";

// Whether `url` speaks the ticket protocol, and not the older multipart upload.
bool IsTicketEndpoint(std::string_view url);
// Whether the name is the signed-in account's id, a known kind and a plain file name, joined by "/".
bool OwnsUploadPath(std::string_view objectName);

// Whether the token is the account's and has more than a minute left. Its age is measured from when it was received,
// so a wrong calendar on the device does no harm.
bool HasUploadAuthorization();
// Whether there is such a token, after asking the scripts for one and waiting up to ten seconds if need be. Those who
// wait at the same time share one request. False too when the account changes meanwhile.
Task<bool> PrepareAuthorization();

// Gives a multipart request the bearer header. InvalidOperationException unless it is for the configured endpoint, an
// owned name and a fresh token.
void AuthorizeLegacyUpload(WebRequest& request, std::string_view objectName);

// The ticket protocol: ask for a ticket, put the bytes where it says, confirm. The result is why it failed, or nothing
// when the object is stored as `fileName`. `progress` is told from 0 to 1 in each frame of the transfer.
Task<std::optional<std::string>> Upload(std::string ticketUrl, Bytes bytes, std::string fileName,
                                        std::string contentType, std::function<void(float)> progress = {});

bool IsSuccessfulResponse(const WebRequest& request);
std::string ContentHash(ByteView content);
// InvalidOperationException unless `uid` is a positive number in plain digits.
std::string ReportObjectName(const std::string& uid, ByteView content);

}  // namespace MediaUploadClient
}  // namespace torvane
