// Where the engine's connections go and which roots they trust. The web client and the WebSocket client both obey them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// Where a socket connects. An IPv6 address has no brackets here.
struct Destination {
    std::string host;
    int port = 0;

    bool operator==(const Destination&) const = default;
    bool IsLoopback() const;
};

// Sends the sockets meant for one destination to a port of this machine. URL, certificate and pin checks still see
// the original host.
struct ConnectMapping {
    // Reads "HOST:PORT:127.0.0.1:PORT". ArgumentException when it is malformed or its second address is not loopback.
    static ConnectMapping Parse(std::string_view text);

    Destination from;
    Destination to;
};

struct HttpProxy {
    Destination address;
    std::string credentials;  // "user:password", or "" when it asks for none
};

// `Slot<NetworkSettings>()` holds the running engine's. Main thread only: a connection takes a copy when it starts.
struct NetworkSettings {
    // Where the socket for a URL's host and port goes. With any mapping given, a destination that is neither mapped
    // nor loopback goes nowhere: the connection must then fail before a name is looked up.
    std::optional<Destination> Route(std::string_view host, int port) const;

    std::string caFile;  // PEM roots for ordinary certificate validation, in place of the system's; "" for those
    std::vector<ConnectMapping> connectTo;
    std::optional<HttpProxy> webSocketProxy;  // WebSockets tunnel through it with CONNECT
};

}  // namespace torvane
