// The sandbox's sign-in: anybody may be any account.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sandbox/http_server.h"

namespace torvane::sandbox {

// The upload token of an account, in the three parts that the app expects.
std::string IssueToken(const std::string& uid, int64_t lifetimeSeconds = 3600);
// The account of a token that `IssueToken` made. Its age is not looked at, since tests set their own clocks.
std::optional<std::string> AccountOf(std::string_view token);

// The login base: GET /v1/status answers {"open": true}, and POST /v1/login answers {"uid"} with
// {"uid", "mediaToken"}.
void ServeLoginBase(HttpServer& server);

}  // namespace torvane::sandbox
