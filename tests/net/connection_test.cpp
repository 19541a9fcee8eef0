/*
 * Runs the network manager and its WebSocket client against a sandbox gateway, and judges them by
 * the events that reach the scripts. Callbacks of the socket arrive on a network thread and are
 * queued; the manager hands the queue to Network.OnSocket as frames are stepped, so a test must
 * step before it can see anything. The fixture's script notes each event as a word, and Events()
 * takes the words as one string, so a missing, doubled or misplaced event fails the comparison.
 * Other tests read the log, the statistics and the gateway's own record, which tell what happened
 * when no event is due.
 */
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/json.h"
#include "base/scope_exit.h"
#include "core/game_const.h"
#include "engine/scene/scene_object.h"
#include "net/bindings.h"
#include "net/network_manager.h"
#include "sandbox/gateway.h"
#include "support/host/host_test.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {
namespace {

using namespace std::chrono_literals;
using sandbox::Gateway;
using sandbox::Packet;
using sandbox::Transport;

// Holds the next callback of a socket on the network thread, once armed, until it is released: the moment between a
// callback's start and its look at the client, which the socket's owner may spend replacing it.
class CallbackHold {
public:
    // Clearing `released` lets one hold serve several rounds: left over from the round before, it
    // would let the next callback straight through.
    void Arm() {
        std::lock_guard lock(mutex);
        armed = true;
        held = released = false;
    }
    // Gives false after ten seconds without a callback, so a test fails instead of hanging.
    bool AwaitHeld() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return held; });
    }
    // Disarms as well, so a callback that has not come yet will not stop after the release.
    void Release() {
        std::lock_guard lock(mutex);
        armed = false;
        released = true;
        changed.notify_all();
    }
    void Pass() {
        std::unique_lock lock(mutex);
        // The exchange disarms the hold, so one callback is held for each Arm() and those behind
        // it pass.
        if (!std::exchange(armed, false)) return;
        held = true;
        changed.notify_all();
        // Waiting gives up the mutex, without which Release() could not get in to set the flag.
        changed.wait(lock, [&] { return released; });
    }

private:
    // Guards the three flags, which the test's thread and the network thread both read and write.
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false, held = false, released = false;
};

// The scripts note each event, and a packet as its request identifier and body.
class ConnectionTest : public WithSandbox<HostTest> {
protected:
    // The handler must read the header in wire order: three bytes and an integer are dropped, then
    // come the request identifier, one more integer, the 8-byte flag and the length. An event
    // keeps only the first 12 bytes of a body, so long ones stay readable in a comparison, while
    // `last` keeps the whole.
    ConnectionTest() : WithSandbox(std::initializer_list<BindFunction>{BindNet}) {
        SceneObject::Create("network").AddComponent<NetworkManager>();
        Use(Transport::Pinned);
        Lua(R"(B, Manager, Client, events = Host.ByteBuffer, Host.NetworkManager, Host.WebSocketClient, {}
               net = Manager.Instance
               function Send(id, body) return net:TrySendMessage(B.CreateNetworkPackage(1, 2, 3, 4, id, 6, 0, body)) end
               function Post(count) for i = 1, count do Manager.AddEvent(tostring(i), B()) end end
               Network = {}
               function Network.OnSocket(event, b)
                   if event == 'receive_msg' then
                       b:ReadByte() b:ReadByte() b:ReadByte() b:ReadInt()
                       local id, _, encoded, length = b:ReadInt(), b:ReadInt(), b:ReadLong(), b:ReadInt()
                       last = b:ReadNetworkBody(length, encoded)
                       event = id .. ':' .. last:sub(1, 12)
                   end
                   events[#events + 1] = event
               end)");
    }

    // With the engine stopped, no buffer may still be open. This holds every test to the rule that
    // packets refused, discarded or left in the queue are closed like delivered ones.
    ~ConnectionTest() override {
        engine->Stop();
        EXPECT_EQ(ByteBuffer::Statistics().ActiveBufferCount, 0);
    }

    // The configuration has to be current before the address is taken from it. Tests that want a
    // wrong address overwrite SocketAddress afterwards.
    void Use(Transport transport) {
        servers.MakeCurrent(transport);
        GameConst::Values().SocketAddress = ProductionNetworkConfig::Require()->gateway;
    }

    // Takes the events so far, once there are at least `count`.
    std::string Events(int count) {
        EXPECT_TRUE(StepUntil([&] { return Eval<int>("#events") >= count; }));
        // Two more frames give a surplus event the time to turn up and spoil the comparison. With
        // a count of 0 they are the whole wait.
        Step(2);
        const auto text = Eval<std::string>("table.concat(events, ' ')");
        Lua("events = {}");
        return text;
    }

    // An ASSERT here leaves only this helper, not the test that called it.
    void Connect() {
        Lua("net:SendConnect()");
        ASSERT_EQ(Events(1), "connect_success");
        // The client's event says nothing about the gateway's side. Waiting for exactly one socket
        // also means that a replaced connection has gone.
        AwaitOpenSockets(1);
    }
    void AwaitOpenSockets(int count) {
        ASSERT_TRUE(StepUntil([&] { return gateway.Seen().open == count; }));
    }

    Gateway& gateway = servers.GameGateway();
};

TEST_F(ConnectionTest, PlainAndCompressedBodiesComeBackInBothTransportModes) {
    gateway.KeepPackets();
    for (const Transport transport : {Transport::Pinned, Transport::Legacy}) {
        Use(transport);
        // In the second round this replaces a connection that is still open, and the replacement
        // itself must raise no event.
        Connect();
        Lua("assert(Send(1, '麻将') and Send(2, '') and Send(3, ('long'):rep(50000)))");
        EXPECT_EQ(Events(3), "1:麻将 2: 3:longlonglong");
        // The event showed 12 bytes of 200000, so the rest is compared here.
        EXPECT_TRUE(Eval<bool>("last == ('long'):rep(50000)"));
    }
    const auto seen = gateway.Seen();
    EXPECT_EQ(seen.packets.at(0), (Packet{1, 2, 3, 4, 1, 6, 0, "麻将"}));
    // Two connections were asked for, and only the pinned one came over TLS.
    EXPECT_EQ(std::pair(seen.requests, seen.secureRequests), std::pair(2, 1));
    // Only the long body came back compressed, once in each mode. Each mode sends 33 + 27 + 200027
    // bytes with the headers, which makes 400174 for both.
    EXPECT_EQ(Show("B.CompressedNetworkBodyCount, Client.TotalSentMessageCount, Client.TotalSentByteCount, "
                   "Client.TotalReceivedMessageCount"),
              "2, 6, 400174, 6");
}

TEST_F(ConnectionTest, TheLargestPacketPassesInBothDirections) {
    Connect();
    Lua("Send(1, ('x'):rep(B.MaximumNetworkBodyBytes))");
    EXPECT_EQ(Events(1), "1:xxxxxxxxxxxx");
    // The gateway's own packet sets no compression flag and carries the body just received, so it
    // fills the limit on the way in.
    gateway.Send(Packet{.requestId = 2, .body = Eval<std::string>("last")}.Encode());
    EXPECT_EQ(Events(1), "2:xxxxxxxxxxxx");
    EXPECT_EQ(Eval<int>("#last"), ByteBuffer::MaximumNetworkBodyBytes);
}

TEST_F(ConnectionTest, OnlyTheConfiguredGatewayIsDialled) {
    // The addresses vary the scheme, the port, the query and the user part.
    for (const char* address : {"ws://192.88.99.1:2000/game", "wss://192.88.99.1:2300/game",
                                "wss://192.88.99.1:2000/game?x", "wss://u@192.88.99.1:2000/game"}) {
        GameConst::Values().SocketAddress = address;
        Lua("net:SendConnect()");
        EXPECT_EQ(Events(1), "connect_fail");
        EXPECT_EQ(log.TakeErrors("网关必须使用正式签名配置及其明确传输模式"), 1) << address;
    }
    GameConst::Values().SocketAddress = "";
    Lua("net:SendConnect()");
    // Puts the right address back, so that the second failure comes from the clock alone: 31 days
    // on, the configuration has expired.
    Use(Transport::Pinned);
    clock.Advance(31 * 24 * 3600);
    Lua("net:SendConnect()");
    EXPECT_EQ(Events(2), "connect_fail connect_fail");
    EXPECT_TRUE(log.Has("新正式服网络配置缺失或过期"));
    EXPECT_EQ(log.TakeErrors("WebSocket connect failed.\n"), 2);
    EXPECT_EQ(gateway.Seen().requests, 0);
}

TEST_F(ConnectionTest, AServerWithTheWrongPinGetsNoByteOfTheRequest) {
    Json configuration = servers.Configuration(ProductionNetworkConfig::Now());
    // A well-formed pin that the gateway's key does not have. The refusal must come during the TLS
    // handshake, before the upgrade request goes out, hence no request at the end.
    configuration["gameTlsSpkiSha256"] = {std::string(64, 'a')};
    servers.MakeCurrent(configuration);
    Lua("net:SendConnect()");
    EXPECT_EQ(Events(1), "connect_fail");
    EXPECT_EQ(log.TakeErrors("------------WebSocket error occurred: "), 1);
    EXPECT_TRUE(log.Has("The gateway's certificate was refused: the pin differs"));
    EXPECT_EQ(gateway.Seen().requests, 0);
}

TEST_F(ConnectionTest, ABadFrameEndsTheConnectionOnce) {
    const Bytes sound = Packet{.requestId = 9, .body = "0123456789"}.Encode();
    Bytes longer = sound, negative = sound;
    longer.push_back(0);
    // The length sits in bytes 23 to 26, lowest first, so the top bit of byte 26 makes it
    // negative.
    negative[26] = 0x80;
    // No bytes at all, one short of a header, one byte more than the length announces, a negative
    // length, and one byte over the limit.
    const std::vector<Bytes> frames{Bytes(), Bytes(26), longer, negative, Bytes(8388609)};
    for (size_t i = 0; i < frames.size(); ++i) {
        Connect();
        gateway.Send(sound);
        // The bad frame goes out twice with a sound one behind it. Only the first may count, or
        // totalRejected would run ahead of i + 1, and the last must not be delivered.
        gateway.Send(frames[i], 2);
        gateway.Send(sound);
        AwaitOpenSockets(0);
        EXPECT_EQ(Events(2), "9:0123456789 exception_off_line");
        EXPECT_EQ(log.TakeErrors("Rejected invalid WebSocket packet. length=" + std::to_string(frames[i].size()) +
                                 ", allowed=27..8388608, totalRejected=" + std::to_string(i + 1)),
                  1);
    }
}

TEST_F(ConnectionTest, EachEndHasItsEventAndIsReportedOnce) {
    Connect();
    gateway.Close();
    EXPECT_EQ(Events(1), "normal_off_line");
    // Sending on an ended connection is a plain false, not an error.
    EXPECT_EQ(Show("Send(1, 'late')"), "false");

    Connect();
    gateway.Cut();
    EXPECT_EQ(Events(1), "exception_off_line");
    EXPECT_EQ(log.TakeErrors("------------WebSocket error occurred: "), 1);

    Connect();
    // A reader cannot be sent. Both attempts are logged and nil is not, and together with the
    // close below they leave a single event, which is not the one of an ordinary close.
    EXPECT_EQ(Show("net:TrySendMessage(B('a reader')), net:TrySendMessage(B('again')), net:TrySendMessage(nil)"),
              "false, false, false");
    EXPECT_EQ(log.TakeErrors("WebSocket send failed.\n"), 2);
    gateway.Close();
    AwaitOpenSockets(0);
    EXPECT_EQ(Events(1), "offline_tip");
}

// The gateway ends or speaks on the old connection just as the client connects again: the new one hears none of it.
TEST_F(ConnectionTest, ALateCallbackOfAReplacedSocketDoesNothing) {
    // Shared, because the gate keeps its own copy and may still be called after the test's body
    // has ended.
    const auto hold = std::make_shared<CallbackHold>();
    // An ASSERT may leave the loop while a callback is held; without this the network thread would
    // go on waiting.
    const ScopeExit release([hold] { hold->Release(); });
    WebSocketClient::CallbackGate() = [hold] { hold->Pass(); };
    const std::pair<const char*, std::function<void()>> lateCalls[] = {
        {"a packet", [&] { gateway.Send(Packet{.requestId = 7, .body = "old session"}.Encode()); }},
        {"a close", [&] { gateway.Close(); }},
        {"a cut", [&] { gateway.Cut(); }},
    };
    for (const auto& [what, call] : lateCalls) {
        SCOPED_TRACE(what);
        Lua("Manager.CloseSocket()");
        AwaitOpenSockets(0);
        Connect();
        // Armed only now, so that the callbacks of the connecting itself are not the ones caught.
        hold->Arm();
        call();
        ASSERT_TRUE(hold->AwaitHeld());
        // Must run between AwaitHeld() and Release(): the old callback has started by then, but
        // will find another client in place of its own.
        Lua("net:SendConnect()");
        hold->Release();
        EXPECT_EQ(Events(1), "connect_success");
        AwaitOpenSockets(1);
        Lua("Send(1, 'new session')");
        EXPECT_EQ(Events(1), "1:new session");
    }
}

TEST_F(ConnectionTest, ASendWhileOpeningAndAScriptsOwnCloseAreSilent) {
    gateway.SetManner(Gateway::Manner::Hang);
    Lua("net:SendConnect()");
    EXPECT_EQ(Show("Send(1, 'early'), Client.TotalDroppedSendCount"), "false, 1");
    // The request has to arrive while the gateway still hangs, or it might be answered under the
    // next manner.
    ASSERT_TRUE(StepUntil([&] { return gateway.Seen().requests == 1; }));

    gateway.SetManner(Gateway::Manner::Sound);
    Connect();
    // The three events are queued and the socket closed within one frame, so closing must also
    // drop what no script has heard yet.
    Lua("Post(3) Manager.CloseSocket()");
    AwaitOpenSockets(0);
    EXPECT_EQ(Events(0), "");
}

TEST_F(ConnectionTest, OnlyAFreshClientReportsAFailedConnectAfterAnEnd) {
    Connect();
    gateway.Close();
    EXPECT_EQ(Events(1), "normal_off_line");

    gateway.SetManner(Gateway::Manner::Redirect);
    const char* refusal = "occurred: Unknown Error Status Code from Server: 302 and Message: Found";
    Lua("net:SendConnect()");
    // No event comes from this attempt, so the log is the only sign of its end. TakeErrors removes
    // what it counts, which is why the wait itself holds the check.
    ASSERT_TRUE(StepUntil([&] { return log.TakeErrors(refusal) == 1; }));
    EXPECT_EQ(Events(0), "");
    Lua("Manager.ReConnectToServer()");
    EXPECT_EQ(Events(1), "connect_fail");
    EXPECT_EQ(log.TakeErrors(refusal), 1);

    gateway.SetManner(Gateway::Manner::Sound);
    Lua("Manager.ReConnectToServer()");
    EXPECT_EQ(Events(1), "connect_success");
}

TEST_F(ConnectionTest, AFloodResetsTheConnectionOnceAndLeavesTheNextOneAlone) {
    Connect();
    // A disabled manager delivers nothing, so the queue can only grow.
    NetworkManager::Instance()->SetEnabled(false);
    gateway.Send(Packet().Encode(), 20000);
    ASSERT_TRUE(StepUntil([] { return NetworkManager::TotalQueueOverflowCount() > 0; }));
    NetworkManager::Instance()->SetEnabled(true);
    EXPECT_EQ(Events(1), "exception_off_line");
    EXPECT_EQ(log.TakeErrors("Network event queue exceeded 4096 items. The connection will be reset"), 1);
    // An overflow throws away the 4096 waiting events as well as the one that did not fit, which
    // leaves 4096 after the subtraction.
    EXPECT_EQ(Show("Manager.PeakPendingEventCount, Manager.TotalDiscardedEventCount - Manager.TotalQueueOverflowCount"),
              "4096, 4096");
    AwaitOpenSockets(0);

    Connect();
    Lua("Send(1, 'again')");
    EXPECT_EQ(Events(1), "1:again");
}

TEST_F(ConnectionTest, LargePacketsWaitInTheNetworkWhileTheScriptsAreBusyAndNoneIsLost) {
    constexpr int Count = 48;
    // The budget must be smaller than the 48 MiB sent below, or nothing would be held back.
    constexpr size_t Budget = NetworkManager::DefaultMaxPendingEventBytes;
    Connect();
    NetworkManager::Instance()->SetEnabled(false);
    gateway.Send(Packet{.requestId = 5, .body = std::string(1 << 20, 'x')}.Encode(), Count);
    ASSERT_TRUE(StepUntil([] { return NetworkManager::PendingEventBytes() >= int64_t{Budget}; }));
    // A reference, to be read again after the wait; `held` below keeps the count as it was.
    const auto& received = WebSocketClient::Statistics().TotalReceivedMessageCount;
    const int64_t held = received;
    std::this_thread::sleep_for(300ms);  // what would have come by now
    Step(1, 30);                         // the server is not to blame for the silence
    EXPECT_EQ(received, held);
    EXPECT_LT(held, Count);
    // The packet that crosses the budget is still taken, so the excess is one body of 1 MiB and a
    // little for its header.
    EXPECT_LE(NetworkManager::PendingEventBytes(), int64_t{Budget + (1 << 20) + 64});

    NetworkManager::Instance()->SetEnabled(true);
    std::string expected;
    for (int i = 0; i < Count; ++i) expected += std::string(i ? " " : "") + "5:xxxxxxxxxxxx";
    EXPECT_EQ(Events(Count), expected);
    EXPECT_EQ(NetworkManager::TotalQueueOverflowCount(), 0);
    EXPECT_EQ(NetworkManager::PendingEventBytes(), 0);
    EXPECT_EQ(gateway.Seen().open, 1);
}

TEST_F(ConnectionTest, ALargePacketOnASlowLineArrivesAndATrickleEndsTheConnection) {
    // Fragments of three seconds' worth each, one for every three seconds of the clock. A ping follows each, and its
    // answer shows that the client has read the fragment before the clock moves on.
    constexpr int Seconds = 3;
    const auto SendSlowly = [&](const Bytes& packet, size_t bytesPerSecond) {
        // At 50,000 bytes a second a piece is 150,000 bytes, and the packet of 1,500,027 goes in
        // eleven: 33 seconds in all, well past the 20 allowed to a trickle.
        const size_t piece = Seconds * bytesPerSecond;
        for (size_t offset = 0; offset < packet.size(); offset += piece) {
            const size_t size = std::min(piece, packet.size() - offset);
            // The first byte of a WebSocket frame: 0x80 marks the last fragment, 2 a binary
            // message, and 0 the continuation of one. Eleven pieces start with 02, nine times 00,
            // and 80.
            Bytes fragment = {static_cast<uint8_t>((offset + size == packet.size() ? 0x80 : 0) | (offset ? 0 : 2))};
            const int lengthBytes = size < 126 ? 0 : size < 65536 ? 2 : 8;
            // Sizes below 126 stand in this byte; 126 announces two more bytes and 127 eight,
            // highest first. A piece of 300 becomes 126, 01, 2c.
            fragment.push_back(static_cast<uint8_t>(lengthBytes == 0 ? size : lengthBytes == 2 ? 126 : 127));
            for (int i = lengthBytes - 1; i >= 0; --i) fragment.push_back(static_cast<uint8_t>(size >> (8 * i)));
            fragment.insert(fragment.end(), packet.begin() + offset, packet.begin() + offset + size);
            // An empty ping, which the protocol allows between the fragments of a message.
            fragment.insert(fragment.end(), {0x89, 0x00});
            // Counted before the sending, so that a quick answer is not missed.
            const int pongs = gateway.Seen().pongs;
            gateway.SendRaw(std::move(fragment));
            if (!StepUntil([&] { return gateway.Seen().pongs > pongs || gateway.Seen().open == 0; })) return;
            std::this_thread::sleep_for(150ms);  // for the client's own tick to see the clock as it stands
            Step(1, Seconds);
        }
    };
    Connect();
    const Bytes large = Packet{.requestId = 3, .body = std::string(1'500'000, 'y')}.Encode();
    SendSlowly(large, 50'000);
    EXPECT_EQ(Events(1), "3:yyyyyyyyyyyy");

    // The whole would take over 100 seconds, so the helper returns early, once the client has hung
    // up.
    SendSlowly(Packet{.requestId = 4, .body = std::string(10'000, 'z')}.Encode(), 100);
    EXPECT_EQ(Events(1), "exception_off_line");
    EXPECT_EQ(log.TakeErrors("------------WebSocket error occurred: A message arrived too slowly: less than 1024 "
                             "bytes a second for 20 seconds"),
              1);
}

TEST_F(ConnectionTest, ConnectionsOpenFloodAndCloseUntilTheHostQuits) {
    log.AllowErrors("WebSocket error occurred");
    for (int round = 0; round < 12; ++round) {
        Lua("Manager.ReConnectToServer()");
        // Every third round leaves its connection to be replaced at once, perhaps while it is
        // still opening.
        if (round % 3 == 0) continue;
        ASSERT_TRUE(StepUntil([&] { return Eval<bool>("Send(1, 'probe')"); }));
        gateway.Send(Packet{.body = "flood"}.Encode(), 1000);
        Lua("events = {} for i = 1, 200 do Send(i, 'burst') end");
        ASSERT_TRUE(StepUntil([&] { return Eval<int>("#events") > 0; }));
        // Rounds that are not cut leave a live connection. The last one, round 11, is of that
        // kind, so the fixture stops the engine in the middle of the traffic.
        if (round % 3 == 1) gateway.Cut();
    }
}

TEST_F(ConnectionTest, NoQuotaReachesTheEventsBehindALostOne) {
    // The handler overflows the queue from inside a delivery, and the quota of 10000 would let the
    // same frame go on. Neither '1' nor what it would add may follow; only the end of the
    // connection is heard.
    Lua(R"(net.maxEventsPerFrame = 10000
           local record = Network.OnSocket
           function Network.OnSocket(event)
               if event == 'flood' then Post(4097) else record(event) end
               if event == '1' then Manager.AddEvent('behind the gap') end
           end
           Manager.AddEvent('flood'))");
    EXPECT_EQ(Events(1), "exception_off_line");
    EXPECT_EQ(log.TakeErrors("Network event queue exceeded"), 1);
}

TEST_F(ConnectionTest, AFrameDeliversItsQuotaAndWarnsOfABacklogNowAndThen) {
    // A quota of 0 still delivers 100 a frame. The 150 left over are too few for a warning.
    Lua("net.maxEventsPerFrame = 0 Post(250)");
    Step();
    EXPECT_EQ(Show("#events, events[100]"), "100, 100");
    EXPECT_FALSE(log.Has("backlog"));

    Lua("Post(450)");
    // 150 + 450 make the peak of 600, and the first frame leaves 500 and warns. The second stays
    // quiet; a frame five seconds later warns again.
    Step(2);
    EXPECT_EQ(log.Count("backlog"), 1);
    EXPECT_TRUE(log.Has("Network event queue backlog. pending=500, processedThisFrame=100, peak=600"));
    Step(1, 5);
    EXPECT_EQ(log.Count("backlog"), 2);
}

TEST_F(ConnectionTest, ThePumpOutlastsAFailingHandlerAndTheLuaHost) {
    Lua("function Network.OnSocket(_, b) kept = b error('no good') end Post(3) Manager.AddEvent('bare', nil) Post(1)");
    Step();
    EXPECT_EQ(log.TakeErrors("Network event dispatch failed. type="), 5);
    // The handler kept the buffer and then failed, yet the buffer is closed.
    EXPECT_EQ(Show("Manager.LuaDispatchFailureCount, kept.IsClosed"), "5, true");

    // Queued while Lua can still run, for a frame that comes after the host has closed. The queue
    // must empty even with nobody to hear it.
    Lua("Post(3)");
    host->Close();
    Step();
    EXPECT_EQ(NetworkManager::PendingEventCount(), 0);
}

TEST_F(ConnectionTest, AnEventReachesTheScriptAsItsNameAndTheBufferItself) {
    Lua(R"(function Network.OnSocket(...) got = table.pack(...) end
           sent = B()
           Manager.AddEvent('exception_off_line', sent))");
    Step();
    // The script gets the very object it queued, not a wrapper made anew, and the object is closed
    // once the handler has returned.
    EXPECT_EQ(Show("got.n, got[1], rawequal(got[2], sent), sent.IsClosed"), "2, exception_off_line, true, true");
    Lua("Manager.AddEvent('bare', nil)");
    Step();
    EXPECT_EQ(Show("got.n, got[1], got[2]"), "2, bare, nil");
}

TEST_F(ConnectionTest, ASecondManagerStandsAside) {
    // Destroying the second manager must neither clear Instance nor drop the event that was queued
    // before.
    Lua(R"(local second = Ploxa.SceneObject('other'):AddComponent(Manager)
           assert(not second.Enabled)
           Post(1)
           Ploxa.SceneObject.Destroy(second)
           function Network.Add(a, b) return a + b, 'sum' end)");
    EXPECT_EQ(Events(1), "1");
    EXPECT_TRUE(log.Has("Duplicate NetworkManager disabled."));
    EXPECT_EQ(Show("Manager.Instance == net, net:CallMethod('Add', 1, 2)"), "true, 3, sum");
}

}  // namespace
}  // namespace torvane
