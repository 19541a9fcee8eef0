#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "net/byte_buffer.h"

namespace torvane {

// The names of the connection events. All but `ReceiveMessage` carry an empty buffer.
namespace SocketEvent {
inline constexpr std::string_view ConnectSuccess = "connect_success";
inline constexpr std::string_view ConnectFail = "connect_fail";
inline constexpr std::string_view ReceiveMessage = "receive_msg";
inline constexpr std::string_view NormalOffLine = "normal_off_line";
inline constexpr std::string_view ExceptionOffLine = "exception_off_line";
inline constexpr std::string_view OfflineTip = "offline_tip";
}  // namespace SocketEvent

// The one connection to the game gateway: a WebSocket with one packet in each binary frame. What happens to it is
// posted to `NetworkManager::AddEvent`, mostly from the network thread. Its members are for the main thread.
//
// The end of a connection is reported once, and not again until a socket has opened: a client that is reused after
// its end says nothing of a socket that fails to open.
class WebSocketClient {
public:
    static constexpr int MinimumInboundPacketBytes = ByteBuffer::NetworkHeaderBytes;
    static constexpr int MaximumInboundPacketBytes = MinimumInboundPacketBytes + ByteBuffer::MaximumNetworkBodyBytes;

    struct Counters {
        std::atomic<int64_t> TotalReceivedMessageCount, TotalReceivedByteCount, TotalRejectedMessageCount;
        std::atomic<int64_t> TotalSentMessageCount, TotalSentByteCount, TotalDroppedSendCount;
    };
    // Those of all the clients of this run.
    static Counters& Statistics();

    // Whether the frame is one whole packet: of an allowed size, and as long as its header says.
    static bool IsValidInboundPacket(ByteView frame);

    // Runs on the network thread as each callback of a socket begins, before the client looks at its state. Empty but
    // in tests, which hold a callback here while the client replaces its socket. A socket keeps the one of its start.
    static std::function<void()>& CallbackGate();

    WebSocketClient();
    ~WebSocketClient() { OnRemove(); }
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Connects to `GameConst`'s SocketAddress, which must be the signed configuration's gateway, in place of any
    // earlier socket. It raises nothing: a failure is logged and posted.
    void SendConnect();
    // Sends a writer's bytes as one frame if the socket is open. The buffer is closed in every case.
    bool TrySendMessage(ByteBuffer* buffer);
    // Closes the socket. Once this returns, nothing more is posted for it.
    void OnRemove();
    // Reads again, if the socket stopped because `NetworkManager` had no room for more packets.
    void ResumeReading();

private:
    class State;
    void ConnectServer(std::string_view host);

    std::shared_ptr<State> state;  // shared with the sockets' handlers, which may outlive the client
};

}  // namespace torvane
