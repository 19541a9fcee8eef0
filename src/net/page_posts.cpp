// The members of NetworkManager that serve the two web-page flows.
#include "base/json.h"
#include "binding/marshal.h"
#include "engine/scene/application.h"
#include "engine/web/web_request.h"
#include "net/network_manager.h"

namespace torvane {
namespace {

constexpr double ReplySeconds = 30;

// What a page post brought: the reply's text, or why no whole reply came (a cut, a refused server, the time-out).
// A reply that did come whole counts, whatever its status.
struct PageReply {
    std::string text;
    std::optional<std::string> failure;
};

Task<PageReply> PostJson(std::string url, std::string body) {
    auto request = WebRequest::Post(std::move(url), ToBytes(body));
    request.SetRequestHeader("Content-Type", "application/json");
    request.SetTimeout(ReplySeconds);
    co_await request.Send();
    if (request.IsNetworkError()) co_return PageReply{"", request.Error()};
    co_return PageReply{request.Text()};
}

Routine PostAndOpenPage(std::string parm, std::string url, std::string opurl) {
    const PageReply reply = co_await PostJson(std::move(url), ToJsonText({{"uid", parm}}));
    if (reply.failure) co_return;  // this flow has nobody to tell; the page simply does not open
    try {
        if (const auto data = MemberText(ParseJson(reply.text), "data")) Application::OpenURL(opurl + *data);
    } catch (const std::exception&) {
        // As above.
    }
}

Routine PostAndReport(std::string parm, std::string url, LuaFunctionHandle luaHandler,
                      LuaFunctionHandle errorLuaHandler) {
    const PageReply reply = co_await PostJson(std::move(url), std::move(parm));
    // Part of a reply may be JSON too, and must not pass for the whole.
    if (reply.failure) {
        errorLuaHandler(*reply.failure);
        co_return;
    }
    try {
        ParseJson(reply.text);
        luaHandler(reply.text);
    } catch (const std::exception& error) {
        errorLuaHandler(error.what());
    }
}

}  // namespace

void NetworkManager::sendHttpWithHead(std::string parm, std::string url, std::string opurl) {
    StartRoutine(PostAndOpenPage(std::move(parm), std::move(url), std::move(opurl)));
}

void NetworkManager::sendHttpWithRecharge(std::string parm, std::string url, LuaFunctionHandle luaHandler,
                                          LuaFunctionHandle errorLuaHandler) {
    StartRoutine(PostAndReport(std::move(parm), std::move(url), std::move(luaHandler), std::move(errorLuaHandler)));
}

}  // namespace torvane
