#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "binding/lua_value.h"

namespace torvane {

// The scripts' requests to the game's web services, each hardened by the signed configuration. Exactly one handler is
// called, through the dispatcher: with the response's text for a status of 200 to 299, and otherwise with the reason.
// An instance holds nothing. Main thread only.
class HttpRequestInstance {
public:
    static constexpr int RequestTimeoutMilliseconds = 15000;

    struct Counters {
        int64_t StartedRequestCount = 0;
        int64_t CompletedRequestCount = 0;
        int64_t FailedRequestCount = 0;  // also the refused and the cancelled
        int64_t CallbackFailureCount = 0;
        int64_t ActiveRequestCount = 0;
        int64_t PeakActiveRequestCount = 0;
    };
    static const Counters& Statistics();

    // Posts JSON text, to HTTPS or the legacy game entry, and follows no redirect.
    void Request(std::string url, std::optional<std::string> param, LuaFunctionHandle luaHandler,
                 LuaFunctionHandle errorLuaHandler) const;
    void RequestGet(std::string url, LuaFunctionHandle luaHandler, LuaFunctionHandle errorLuaHandler) const;

    // Aborts every request. No handler of one runs afterwards, not even one whose call is already queued.
    static void CancelAllRequests();
    // The same, for when the dispatcher that runs them has gone while the scripts live on: the error handler of each
    // request that has not been answered is called once with `reason`, through the next dispatcher.
    static void FailAllRequests(const std::string& reason);
};

namespace Util {

void SetHttpRequest(std::string url, std::optional<std::string> param, LuaFunctionHandle luaHandler,
                    LuaFunctionHandle errorLuaHandler);
void SetHttpGet(std::string url, LuaFunctionHandle luaHandler, LuaFunctionHandle errorLuaHandler);

}  // namespace Util
}  // namespace torvane
