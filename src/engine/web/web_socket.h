// The WebSocket client. Sockets are opened on the main thread and run on one that the engine joins when it stops.
#pragma once

#include <memory>

#include "base/url.h"
#include "engine/web/web_socket_transport.h"

namespace torvane {

// Starts to connect, as `NetworkSettings` say, and reports the outcome to the handlers. ArgumentException unless the
// scheme is "ws" or "wss"; InvalidOperationException once the engine has stopped.
std::unique_ptr<WebSocket> OpenWebSocket(const Url& url, WebSocketOptions options, WebSocketHandlers handlers);

}  // namespace torvane
