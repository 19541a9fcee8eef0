// The WebSocket protocol, on Boost.Beast and a thread of its own. Its source is the slowest of the program to compile,
// so it knows nothing of the engine; callers use "engine/web/web_socket.h".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "engine/web/certificate_hook.h"

namespace torvane {

struct WebSocketOptions {
    // A larger message ends the connection as soon as a frame header announces it.
    size_t maxMessageBytes = 8 * 1024 * 1024;
    // Runs on the network thread, before a byte of the request is sent. Without it the validation is the ordinary one.
    CertificateHook certificateHook;

    // In seconds of the engine's clock.
    double handshakeTimeout = 20;  // from the start until the socket is open
    double pingInterval = 10;      // the silence after which the peer is pinged
    double pongTimeout = 10;       // the further silence after which it counts as dead
    double closeTimeout = 5;       // for the last sends and the closing handshake
    // While a message arrives, at least this much must come over each span of both time-outs; it may take as long as
    // it keeps up.
    double minimumBytesPerSecond = 1024;
};

struct WebSocketError {
    std::string message;  // empty when the server answered the opening request with anything but the upgrade
    int statusCode = 0;   // of that answer; a redirect is one such, and is never followed
    std::string statusMessage;
};

// All run on the network thread and must not raise. Exactly one of the last three ends a connection that its owner
// has not closed. Text messages are dropped.
struct WebSocketHandlers {
    std::function<void()> onOpen;
    std::function<void(Bytes message)> onBinary;
    std::function<void()> onClosed;
    std::function<void(const WebSocketError&)> onError;
    std::function<void(uint64_t announcedBytes)> onOversized;
};

// Where a socket goes, and whom it expects there.
struct WebSocketRoute {
    bool secure = false;
    std::string host;  // as in the URL
    int port = 0;
    std::string resource;  // path and query

    std::string dialHost;
    int dialPort = 0;
    std::string refusal;  // when not empty, the connection fails with this text and nothing is dialled
    bool tunnel = false;  // what is dialled is an HTTP proxy
    std::string proxyAuthorization;
    std::string caFile;  // empty for the system's roots
};

// One connection. Any thread may call, a handler too, and no call waits for the network.
class WebSocket {
public:
    class Connection;

    explicit WebSocket(std::weak_ptr<Connection> connection) : connection(std::move(connection)) {}
    // Closes in the background, after what was sent before. A handler that is already on its way may still run, so
    // handlers own what they touch.
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    bool IsOpen() const;
    // As one binary frame, in the order of the calls. Once the connection has ended, the message is dropped.
    void Send(Bytes message);
    // Stops reading once the message that is being delivered, if any, is done, so that what the server sends waits in
    // the network; and reads again. The server's silence counts for nothing meanwhile.
    void PauseReading();
    void ResumeReading();

private:
    std::weak_ptr<Connection> connection;
};

// The thread that all connections run on.
class WebSocketThread {
public:
    // `clock` gives seconds and is read on that thread.
    explicit WebSocketThread(std::function<double()> clock);
    // Gives closing connections a moment to finish, drops the rest and joins the thread.
    ~WebSocketThread();

    std::unique_ptr<WebSocket> Open(WebSocketRoute route, WebSocketOptions options, WebSocketHandlers handlers);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace torvane
