#include "engine/web/web_socket.h"

#include <fmt/format.h>

#include <optional>

#include "base/errors.h"
#include "engine/scene/engine.h"
#include "engine/web/network_settings.h"

namespace torvane {
namespace {

struct WebSockets {
    WebSockets() {
        Engine::Current().On(Phase::Stop, [this] { thread.reset(); });
    }

    std::optional<WebSocketThread> thread{&Time::RealtimeSinceStartup};
};

WebSocketRoute RouteOf(const Url& url, const NetworkSettings& settings) {
    WebSocketRoute route;
    route.secure = url.scheme == "wss";
    route.host = url.host;
    route.port = url.port;
    route.resource = url.query ? url.path + "?" + *url.query : url.path;
    route.caFile = settings.caFile;

    std::optional<Destination> destination = settings.Route(url.host, url.port);
    if (const auto& proxy = settings.webSocketProxy; destination && proxy) {
        destination = settings.Route(proxy->address.host, proxy->address.port);
        route.tunnel = true;
        if (!proxy->credentials.empty()) route.proxyAuthorization = "Basic " + ToBase64(AsBytes(proxy->credentials));
    }
    if (destination) {
        route.dialHost = destination->host;
        route.dialPort = destination->port;
    } else {
        route.refusal = fmt::format("The way to {}:{} is neither mapped nor loopback", url.host, url.port);
    }
    return route;
}

}  // namespace

std::unique_ptr<WebSocket> OpenWebSocket(const Url& url, WebSocketOptions options, WebSocketHandlers handlers) {
    if (url.scheme != "ws" && url.scheme != "wss") throw ArgumentException("A WebSocket's scheme is ws or wss");
    auto& thread = Slot<WebSockets>().thread;
    if (!thread) throw InvalidOperationException("The engine has stopped");
    return thread->Open(RouteOf(url, Slot<NetworkSettings>()), std::move(options), std::move(handlers));
}

}  // namespace torvane
