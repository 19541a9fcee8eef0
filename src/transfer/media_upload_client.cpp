#include "transfer/media_upload_client.h"

#include <fmt/format.h>

#include "base/digest.h"
#include "base/json.h"
#include "base/log.h"
#include "base/pattern.h"
#include "base/text.h"
#include "base/url.h"
#include "core/util.h"
#include "engine/scene/engine.h"
#include "engine/web/web_request.h"
#include "lua/lua_manager.h"

namespace torvane::MediaUploadClient {
namespace {

constexpr double RefreshWindowSeconds = 10;
constexpr double ExpiryMarginSeconds = 60;
constexpr size_t MaxObjectNameLength = 155;

struct State {
    const Pattern UploadPath{
        R"([1-9][0-9]{0,18}/(?:visit|icon|cover|images|voices|report)/[A-Za-z0-9][A-Za-z0-9._-]{0,127})"};
    bool refreshingAuthorization = false;
    double authorizationDeadline = 0;
};

const std::string& MediaUid() { return Util::Values().MediaUid; }

bool IsPlainHttps(const std::optional<Url>& url) {
    return url && url->scheme == "https" && !url->hasUserInfo && !url->fragment;
}

void RequireHttpsUrl(std::string_view value, const std::string& label) {
    if (!IsPlainHttps(Url::Parse(value))) throw InvalidOperationException(label + "必须是 HTTPS 地址");
}

// The confirmation carries the token, so the ticket cannot send it to another server.
std::string ResolveConfirmUrl(const std::string& ticketUrl, const std::string& confirmUrl) {
    if (confirmUrl.empty()) throw InvalidOperationException("confirmUrl 为空");
    const std::string resolved = ResolveUrl(ticketUrl, confirmUrl).value_or("");
    const auto origin = Url::Parse(ticketUrl), target = Url::Parse(resolved);
    if (!IsPlainHttps(target) || target->host != origin->host || target->port != origin->port) {
        throw InvalidOperationException("媒体确认地址与认证入口不一致");
    }
    return resolved;
}

struct Ticket {
    std::string uploadUrl;
    std::string objectKey;
    std::string confirmUrl;
};

Ticket ReadTicket(const std::string& ticketUrl, std::string_view text) {
    const Json reply = ParseJson(text);
    const auto member = [&](std::string_view name) { return MemberText(reply, name).value_or(""); };
    Ticket ticket{member("uploadUrl"), member("objectKey"), ResolveConfirmUrl(ticketUrl, member("confirmUrl"))};
    RequireHttpsUrl(ticket.uploadUrl, "OSS 上传地址");
    if (ticket.objectKey.empty()) throw InvalidOperationException("objectKey 为空");
    return ticket;
}

WebRequest Prepared(WebRequest request, std::string contentType) {
    request.SetTimeout(RequestTimeoutSeconds);
    request.SetRedirectLimit(0);
    request.SetRequestHeader("Content-Type", std::move(contentType));
    return request;
}

WebRequest CreateJsonRequest(std::string url, const Json& body) {
    return Prepared(WebRequest::Post(std::move(url), ToBytes(ToJsonText(body))), "application/json");
}

std::string RequestError(std::string_view prefix, const WebRequest& request) {
    return fmt::format("{} (HTTP {}): {}", prefix, request.ResponseCode(), request.Error());
}

}  // namespace

bool IsTicketEndpoint(std::string_view url) {
    return Contains(url, "/api/public/media/upload-ticket") || Contains(url, "/media-upload-ticket");
}

bool OwnsUploadPath(std::string_view objectName) {
    return !MediaUid().empty() && objectName.size() <= MaxObjectNameLength &&
           objectName.starts_with(MediaUid() + "/") && Slot<State>().UploadPath.Matches(objectName);
}

bool HasUploadAuthorization() {
    const auto parts = Split(Util::MediaUploadToken(), ".");
    if (parts.size() != 3 || MediaUid().empty()) return false;
    Json claims;
    try {
        claims = ParseJson(AsText(FromBase64Url(parts[1])));
    } catch (const FormatException&) {
        return false;
    }
    const auto expires = ParseNumber(MemberText(claims, "exp").value_or(""));
    const auto issued = ParseNumber(MemberText(claims, "iat").value_or(""));
    if (MemberText(claims, "uid") != MediaUid() || !expires || !issued) return false;

    // Rounded as the stamp was, or a token received this instant could seem to come from the future.
    const double age = static_cast<float>(Time::RealtimeSinceStartup()) - Util::MediaUploadTokenReceivedAt();
    return age >= 0 && age < *expires - *issued - ExpiryMarginSeconds;
}

Task<bool> PrepareAuthorization() {
    const std::string requestedUid = MediaUid();
    if (requestedUid.empty()) co_return false;
    if (HasUploadAuthorization()) co_return true;

    State& state = Slot<State>();
    const auto refreshIsPending = [&] {
        return state.refreshingAuthorization && Time::RealtimeSinceStartup() < state.authorizationDeadline;
    };
    if (!refreshIsPending()) {
        state.refreshingAuthorization = true;
        state.authorizationDeadline = Time::RealtimeSinceStartup() + RefreshWindowSeconds;
        try {
            Util::CallMethodNoReturn("LoginManager", "RequestMediaUploadToken");
        } catch (const std::exception& error) {
            // By kind only: the script's message may quote the token that it was handling.
            Log::Warning("LoginManager.RequestMediaUploadToken failed: " + KindOf(error));
            state.refreshingAuthorization = false;
        }
    }
    while (refreshIsPending() && MediaUid() == requestedUid && !HasUploadAuthorization()) co_await NextFrame();
    state.refreshingAuthorization = false;
    co_return (MediaUid() == requestedUid) && HasUploadAuthorization();
}

void AuthorizeLegacyUpload(WebRequest& request, std::string_view objectName) {
    const auto url = Url::Parse(request.GetUrl());
    if (!OwnsUploadPath(objectName) || !HasUploadAuthorization() || !IsPlainHttps(url) ||
        url != Url::Parse(Util::Values().FilePath)) {
        throw InvalidOperationException("上传认证无效，请重新登录后重试");
    }
    request.SetRedirectLimit(0);
    request.SetRequestHeader("Authorization", "Bearer " + Util::MediaUploadToken());
}

Task<std::optional<std::string>> Upload(std::string ticketUrl, Bytes bytes, std::string fileName,
                                        std::string contentType, std::function<void(float)> progress) {
    if (!IsTicketEndpoint(ticketUrl) || bytes.empty() || !OwnsUploadPath(fileName) ||
        ticketUrl != Util::Values().FilePath) {
        co_return "媒体上传会话尚未就绪";
    }
    if (!IsPlainHttps(Url::Parse(ticketUrl))) co_return "媒体上传入口无效";
    if (!co_await PrepareAuthorization() || !OwnsUploadPath(fileName)) co_return std::string(AuthorizationLost);

    const std::string token = Util::MediaUploadToken();
    const std::string uid = MediaUid();
    const size_t size = bytes.size();
    const std::string sha256 = ContentHash(bytes);
    const bool replaceable = fileName.starts_with(uid + "/visit/");

    std::string step;  // starts the message for whatever the present step raises
    try {
        step = "创建媒体上传凭证失败: ";
        auto request = CreateJsonRequest(
            ticketUrl, {{"token", token}, {"fileName", fileName}, {"contentType", contentType}, {"size", size}});
        co_await request.Send();
        if (MediaUid() != uid || !IsSuccessfulResponse(request))
            co_return RequestError("获取媒体上传凭证失败", request);

        step = "媒体上传凭证格式无效: ";
        const Ticket ticket = ReadTicket(ticketUrl, request.Text());

        step = "创建 OSS 上传请求失败: ";
        request = Prepared(WebRequest::Put(ticket.uploadUrl, std::move(bytes)), contentType);
        if (!replaceable) request.SetRequestHeader("x-oss-forbid-overwrite", "true");
        for (request.Send(); !request.IsDone();) {
            if (MediaUid() != uid) co_return std::string(AccountSwitched);
            if (progress) progress(request.UploadProgress());
            co_await NextFrame();
        }
        // An earlier try may have stored the object; the confirmation's digest shows whether it is this one.
        const bool existed = !replaceable && !request.IsNetworkError() &&
                             (request.ResponseCode() == 409 || request.ResponseCode() == 412);
        if (MediaUid() != uid || !(IsSuccessfulResponse(request) || existed)) {
            co_return RequestError("OSS 上传失败", request);
        }

        step = "创建媒体确认请求失败: ";
        request = CreateJsonRequest(
            ticket.confirmUrl, {{"token", token}, {"objectKey", ticket.objectKey}, {"size", size}, {"sha256", sha256}});
        co_await request.Send();
        if (MediaUid() != uid || !IsSuccessfulResponse(request)) co_return RequestError("媒体上传确认失败", request);
    } catch (const std::exception& error) {
        co_return step + error.what();
    }
    if (progress) progress(1);
    co_return std::nullopt;
}

bool IsSuccessfulResponse(const WebRequest& request) {
    return request.Succeeded() && request.ResponseCode() / 100 == 2;
}

std::string ContentHash(ByteView content) { return Sha256Hex(content); }

std::string ReportObjectName(const std::string& uid, ByteView content) {
    if (uid.find_first_not_of("0123456789") != uid.npos || ParseInteger<int64_t>(uid).value_or(0) <= 0) {
        throw InvalidOperationException("举报上传账号无效");
    }
    return uid + "/report/" + ContentHash(content);
}

}  // namespace torvane::MediaUploadClient
