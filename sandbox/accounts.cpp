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

std::optional<std::string> UidOf(const std::string& body) {
    try {
        const Json login = ParseJson(body);
        const auto uid = login.is_object() ? login.find("uid") : login.end();
        if (uid != login.end() && uid->is_string() && !uid->get_ref<const std::string&>().empty()) return *uid;
    } catch (const std::exception&) {
        // Text that is no JSON has no uid either.
    }
    return std::nullopt;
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
        const auto uid = UidOf(request.body);
        if (!uid) return Response::Text(R"(A login is a JSON object whose "uid" is a text that is not empty)", 400);
        return Response::JsonText(ToJsonText({{"uid", *uid}, {"mediaToken", IssueToken(*uid)}}));
    });
}

}  // namespace torvane::sandbox
