#include "sandbox/accounts.h"

#include <ctime>

#include "base/digest.h"
#include "base/json.h"
#include "base/text.h"

namespace torvane::sandbox {
namespace {

// A checksum stands in for the signature: it catches a token that was damaged, and the sandbox has no secrets.
std::string Seal(std::string_view header, std::string_view payload) {
    return Sha256Hex(AsBytes(std::string(header) + "." + std::string(payload)));
}

}  // namespace

std::string IssueToken(const std::string& uid, int64_t lifetimeSeconds) {
    const int64_t now = std::time(nullptr);
    const std::string header = ToBase64Url(AsBytes(R"({"alg":"sandbox"})"));
    const std::string payload =
        ToBase64Url(AsBytes(ToJsonText({{"uid", uid}, {"iat", now}, {"exp", now + lifetimeSeconds}})));
    return header + "." + payload + "." + Seal(header, payload);
}

std::optional<std::string> AccountOf(std::string_view token) {
    const auto parts = Split(token, ".");
    if (parts.size() != 3 || parts[2] != Seal(parts[0], parts[1])) return std::nullopt;
    return ParseJson(AsText(FromBase64Url(parts[1]))).at("uid").get<std::string>();
}

void ServeLoginBase(HttpServer& server) {
    server.Route("GET", "/v1/status", [](const Request&) { return Response::JsonText(R"({"open":true})"); });
    server.Route("POST", "/v1/login", [](const Request& request) {
        const auto uid = ParseJson(request.body).at("uid").get<std::string>();
        return Response::JsonText(ToJsonText({{"uid", uid}, {"mediaToken", IssueToken(uid)}}));
    });
}

}  // namespace torvane::sandbox
