#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "binding/lua_value.h"
#include "engine/scene/component.h"
#include "net/byte_buffer.h"
#include "net/web_socket_client.h"

namespace torvane {

// The scripts' door to the game connection. Events are posted from any thread into one bounded queue; each frame this
// component hands a quota of them to `Network.OnSocket` and closes their buffers. A queue that overflows has lost
// packets, so the connection is then reset. While the packets that wait hold DefaultMaxPendingEventBytes or more,
// the gateway client stops reading, and the rest waits in the network until the scripts have taken enough; so large
// packets cost bounded memory, and none is lost. Main thread only, but for `AddEvent`.
class NetworkManager final : public Component {
public:
    static constexpr int DefaultMaxEventsPerFrame = 100;
    static constexpr int DefaultMaxPendingEventCount = 4096;
    static constexpr int DefaultBacklogWarningThreshold = 200;
    static constexpr float DefaultBacklogWarningIntervalSeconds = 5;
    static constexpr int64_t DefaultMaxPendingEventBytes = 32 << 20;

    // Null when there is none. A second one disables itself.
    static NetworkManager* Instance();

    static void AddEvent(std::string type, std::shared_ptr<ByteBuffer> data);
    // Closes the connection and discards the events that are waiting.
    static void CloseSocket();
    // The same, and connects with a fresh client.
    static void ReConnectToServer();

    // Tell the scripts' `Network` module that it may start, and that the Lua host is about to close.
    void OnInit();
    void Unload();
    LuaValues CallMethod(const std::string& func, const LuaValues& args);

    void SendConnect() { Init().SendConnect(); }
    void SendMessage(ByteBuffer* buffer) { TrySendMessage(buffer); }
    bool TrySendMessage(ByteBuffer* buffer) { return Init().TrySendMessage(buffer); }
    // Drops the client; the next use makes a fresh one. Events that are waiting stay.
    void Close() { socket.reset(); }
    // Only makes sure that there is a client.
    void ReConnect() { Init(); }

    // The page posts: JSON to any web address, with ordinary certificate validation. A reply that has not come within
    // 30 seconds counts as empty. Only the reply's text decides, whatever its status.
    //
    // Posts {"uid": parm} and opens `opurl` + the reply's "data" in the browser. A failure is silent.
    void sendHttpWithHead(std::string parm, std::string url, std::string opurl);
    // Posts `parm` and gives the reply to `luaHandler`. When the reply is no JSON, or that handler fails, the other
    // gets the reason.
    void sendHttpWithRecharge(std::string parm, std::string url, LuaFunctionHandle luaHandler,
                              LuaFunctionHandle errorLuaHandler);

    static int PendingEventCount();
    static int PeakPendingEventCount();
    static int64_t TotalEnqueuedEventCount();
    static int64_t TotalDequeuedEventCount();
    static int64_t TotalDiscardedEventCount();
    static int LuaDispatchFailureCount();
    static int64_t TotalQueueOverflowCount();
    // What the buffers of the waiting events hold, and whether that leaves room for more.
    static int64_t PendingEventBytes();
    static bool HasRoomForEventBytes() { return PendingEventBytes() < DefaultMaxPendingEventBytes; }

    void Describe(Fields& fields) override;

    // Read in every frame; 0 or less means the default.
    int maxEventsPerFrame = DefaultMaxEventsPerFrame;
    int backlogWarningThreshold = DefaultBacklogWarningThreshold;
    float backlogWarningIntervalSeconds = DefaultBacklogWarningIntervalSeconds;

private:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    WebSocketClient& Init();
    void ResetAfterOverflow();
    int ProcessPendingEvents(int eventLimit);
    void WarnIfBacklogged(int processedCount, int eventLimit);

    double nextBacklogWarningTime = 0;
    std::optional<WebSocketClient> socket;
};

}  // namespace torvane
