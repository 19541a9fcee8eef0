// The members of NetworkManager that serve the two web-page flows.
#include "base/json.h"
#include "binding/marshal.h"
#include "engine/scene/application.h"
#include "engine/web/web_request.h"
#include "net/network_manager.h"

namespace torvane {
namespace {

constexpr double ReplySeconds = 30;

// The reply's text, which is empty when there was no reply in time.
Task<std::string> PostJson(std::string url, std::string body) {
    auto request = WebRequest::Post(std::move(url), ToBytes(body));
    request.SetRequestHeader("Content-Type", "application/json");
    request.SetTimeout(ReplySeconds);
    co_await request.Send();
    co_return request.Text();
}

Routine PostAndOpenPage(std::string parm, std::string url, std::string opurl) {
    const std::string reply = co_await PostJson(std::move(url), ToJsonText({{"uid", parm}}));
    try {
        if (const auto data = MemberText(ParseJson(reply), "data")) Application::OpenURL(opurl + *data);
    } catch (const std::exception&) {
        // This flow has nobody to tell; the page simply does not open.
    }
}

Routine PostAndReport(std::string parm, std::string url, LuaFunctionHandle luaHandler,
                      LuaFunctionHandle errorLuaHandler) {
    const std::string reply = co_await PostJson(std::move(url), std::move(parm));
    try {
        ParseJson(reply);
        luaHandler(reply);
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
