// A real game gateway on a free loopback port, which can be told to misbehave.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sandbox/keys.h"
#include "sandbox/packet.h"

namespace torvane::sandbox {

// Speaks wss and ws on the same port, and also plays the HTTP proxy in front of itself. It has no game rules: it
// answers each packet with the same one, compressed when the body is long, and drops a client that sends anything
// else. Any thread may call.
class Gateway {
public:
    static constexpr size_t CompressFrom = 1024;

    // How the connections that come from now on are treated.
    enum class Manner {
        Sound,
        Redirect,  // the opening request is answered with 302
        Hang,      // the opening request is never answered
        Deaf,      // it opens, and then nothing is read, not even a ping
    };

    struct Record {
        int open = 0;            // WebSockets at this moment
        int closedInOrder = 0;   // ended by a closing handshake
        int requests = 0;        // opening requests
        int secureRequests = 0;  // those that came over TLS
        int pings = 0;
        int pongs = 0;                     // answers to pings sent with `SendRaw`
        std::vector<std::string> tunnels;  // the head of each CONNECT
        std::vector<Packet> packets;       // only after `KeepPackets`
    };

    explicit Gateway(const Identity& identity);
    ~Gateway();

    int Port() const;
    void SetManner(Manner manner);
    void KeepPackets();
    Record Seen() const;

    // These act on every open WebSocket, in the order of the calls.
    void Send(Bytes frame, int times = 1);
    void SendText(std::string text);
    // Bytes for the wire, with no frame around them.
    void SendRaw(Bytes bytes);
    // With a closing handshake, and without one.
    void Close();
    void Cut();

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace torvane::sandbox
