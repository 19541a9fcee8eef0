/*
 * Runs the engine's WebSocket client against a test gateway and compares what the client's
 * callbacks report with what the gateway saw. Open starts a connection whose callbacks append
 * short strings to a shared record; Events steps the engine until enough of them have come. Tests
 * set the options and the gateway's manner before opening, because they are meant for the
 * connection opened next. One test feeds MessageSizeWatch directly, without a connection.
 */
#include "engine/web/web_socket.h"

#include <mutex>

#include "engine/web/message_size_watch.h"
#include "engine/web/network_settings.h"
#include "sandbox/gateway.h"
#include "support/sandbox/test_sandbox.h"
#include "support/sandbox/tls_test_server.h"

namespace torvane {
namespace {

using sandbox::Gateway;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::string_literals;

class WebSocketTest : public SandboxTest {
protected:
    WebSocketTest() {
        // Accepts whatever chain the gateway shows, so tests about other matters do not depend on
        // its certificate; the certificate tests set the hook to null or put it back.
        options.certificateHook = [](ByteView, const CertificateChain&) { return true; };
    }

    // Gives the new connection a fresh record. The callbacks share ownership of it, so a late
    // event from the socket being replaced lands in the old record and cannot upset the new list.
    void Open(const std::string& url = "wss://192.88.99.1:2000/game") {
        heard = std::make_shared<Heard>();
        const auto note = [heard = heard](std::string event) {
            std::lock_guard lock(heard->mutex);
            heard->events.push_back(std::move(event));
        };
        // An error is noted by its message, or by its status code where the message is empty; a
        // redirect therefore shows up as "302".
        socket = OpenWebSocket(
            Url::Parse(url).value(), options,
            {[=] { note("open"); }, [=](Bytes message) { note(std::string(AsText(message))); }, [=] { note("closed"); },
             [=](const WebSocketError& e) { note(e.message.empty() ? std::to_string(e.statusCode) : e.message); },
             [=](uint64_t size) { note("oversized " + std::to_string(size)); }});
    }

    // The count is a minimum: the copy may hold more events, and ElementsAre then fails. If the
    // wait runs out, the copy is still returned, so the caller's check prints what did arrive.
    std::vector<std::string> Events(size_t count, double secondsPerFrame = 0) {
        std::vector<std::string> events;
        const auto enough = [&] {
            std::lock_guard lock(heard->mutex);
            return (events = heard->events).size() >= count;
        };
        EXPECT_TRUE(StepUntil(enough, secondsPerFrame));
        return events;
    }

    void OpenAndWait() {
        Open();
        ASSERT_THAT(Events(1), ElementsAre("open"));
        // The client may report open before the gateway has counted the connection. Without this
        // wait, a later wait for a count of zero could succeed too early.
        ASSERT_TRUE(StepUntil([&] { return gateway.Seen().open > 0; }));
    }

    struct Heard {
        std::mutex mutex;
        std::vector<std::string> events;
    };
    Gateway& gateway = servers.GameGateway();
    WebSocketOptions options;
    std::shared_ptr<Heard> heard;
    std::unique_ptr<WebSocket> socket;
};

// The socket is destroyed and the engine stopped right after the sends, with no step between, so
// whatever is still queued must be flushed on the way out. Bodies grow from 0 to 980 bytes.
TEST_F(WebSocketTest, WhatWasSentBeforeTheCloseArrivesInOrderEvenWhenTheEngineStops) {
    gateway.KeepPackets();
    OpenAndWait();
    for (int i = 0; i < 50; ++i)
        socket->Send(sandbox::Packet{.requestId = i, .body = std::string(i * 20, 'x')}.Encode());
    socket.reset();
    engine->Stop();

    ASSERT_TRUE(StepUntil([&] { return gateway.Seen().open == 0; }));
    const auto seen = gateway.Seen();
    ASSERT_EQ(seen.packets.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(seen.packets[i].requestId, i);
    EXPECT_EQ(seen.closedInOrder, 1);
}

TEST_F(WebSocketTest, FragmentsAreJoinedAcrossPingsAndTextIsDropped) {
    options.maxMessageBytes = 6;
    OpenAndWait();
    gateway.SendText("text");
    // The s suffix keeps the zero bytes, at the first of which a plain literal would be cut. "one"
    // and "two" make 6 bytes, exactly the limit, and pass; the empty message after them still
    // yields an event.
    gateway.SendRaw(ToBytes("\x02\x03one\x89\x00\x00\x03two\x89\x00\x80\x00\x82\x00"s));
    gateway.Close();
    EXPECT_THAT(Events(4), ElementsAre("open", "onetwo", "", "closed"));
}

// The first case announces 4294967296 bytes and sends none of them, so the report cannot wait for
// the payload. The second sends 300 bytes, just the limit, and a further fragment of 1 makes 301.
TEST_F(WebSocketTest, AMessageIsRefusedAtTheHeaderThatTakesItOverTheLimit) {
    options.maxMessageBytes = 300;
    const std::pair<std::string, std::string> cases[] = {
        {"\x82\x7F\x00\x00\x00\x01\x00\x00\x00\x00"s, "oversized 4294967296"},
        {"\x02\x7E\x01\x2C"s + std::string(300, 'x') + "\x89\x00\x80\x01"s, "oversized 301"},
    };
    for (const auto& [wire, event] : cases) {
        OpenAndWait();
        gateway.SendRaw(ToBytes(wire));
        EXPECT_THAT(Events(2), ElementsAre("open", event));
        // Otherwise the old connection could satisfy the next round's wait for an open one.
        ASSERT_TRUE(StepUntil([&] { return gateway.Seen().open == 0; }));
    }
}

TEST(MessageSizeWatchTest, DoesNotDependOnHowTheBytesAreCut) {
    const std::string wire =
        "HTTP/1.1 101 x\r\n\r\n\x82\x7E\x01\x00"s + std::string(256, '\x7F') + "\x02\x01x\x80\x7E\x02\x00\x82\x01"s;
    MessageSizeWatch watch(256);
    // One byte per call is the finest cut. The 256-byte message just fits the limit; the next one
    // starts with 1 byte and then announces 512 more, which gives 513.
    for (const uint8_t& byte : AsBytes(wire)) watch.Feed({&byte, 1});
    EXPECT_EQ(watch.Announced(), 513u);
}

TEST_F(WebSocketTest, WithoutAHookTheChainAndTheHostNameDecide) {
    const auto authority = servers.Keys().Authority();
    const Gateway named(sandbox::IssueCertificate(sandbox::CertificateRequest::ForHost("right.test"),
                                                  servers.Keys().Key("web"), &authority));
    // Both names lead to the same gateway, whose certificate was issued for right.test, so the
    // host name alone separates the refused URL from the accepted one.
    for (const char* host : {"right.test", "wrong.test"}) servers.Map(host, 443, named.Port());
    servers.Attach();
    options.certificateHook = nullptr;

    for (const char* url : {"wss://wrong.test/game", "wss://192.88.99.1:2000/game"}) {
        Open(url);
        EXPECT_THAT(Events(1), ElementsAre(HasSubstr("certificate"))) << url;
    }
    // The refusal must come before any request is sent, hence a sum of zero.
    EXPECT_EQ(named.Seen().requests + gateway.Seen().requests, 0);
    Open("wss://right.test/game");
    EXPECT_THAT(Events(1), ElementsAre("open"));
}

TEST_F(WebSocketTest, NeitherANameInTheSubjectNorAWeakKeyPassesWhateverTheSystemAllows) {
    WeakenSystemTls(0);
    const auto authority = servers.Keys().Authority();
    auto subjectOnly = sandbox::CertificateRequest::ForHost("odd.test");
    subjectOnly.subjectAltName.clear();
    const Gateway unnamed(sandbox::IssueCertificate(subjectOnly, servers.Keys().Key("web"), &authority));
    const Gateway weak(sandbox::IssueCertificate(sandbox::CertificateRequest::ForHost("weak.test"),
                                                 servers.Keys().Key("odd", 1024), &authority));
    servers.Map("odd.test", 443, unnamed.Port());
    servers.Map("weak.test", 443, weak.Port());
    servers.Attach();

    options.certificateHook = nullptr;
    Open("wss://odd.test/game");
    EXPECT_THAT(Events(1), ElementsAre(HasSubstr("certificate")));
    // Even a hook that accepts everything does not let the weak key through.
    options.certificateHook = [](ByteView, const CertificateChain&) { return true; };
    Open("wss://weak.test/game");
    EXPECT_THAT(Events(1), ElementsAre(HasSubstr("certificate")));
    EXPECT_EQ(unnamed.Seen().requests + weak.Seen().requests, 0);
}

TEST_F(WebSocketTest, GoesNeitherAfterARedirectNorToAnUnmappedAddress) {
    gateway.SetManner(Gateway::Manner::Redirect);
    Open();
    EXPECT_THAT(Events(1), ElementsAre("302"));
    EXPECT_EQ(gateway.Seen().requests, 1);

    Open("ws://192.88.99.1:2001/game");
    EXPECT_THAT(Events(1), ElementsAre(HasSubstr("neither mapped nor loopback")));
}

TEST_F(WebSocketTest, TunnelsThroughTheProxy) {
    // The gateway plays both proxy and target: it records the CONNECT, then receives the secure
    // request through the tunnel.
    Slot<NetworkSettings>().webSocketProxy = HttpProxy{{"127.0.0.1", gateway.Port()}, "ann:pw"};
    OpenAndWait();
    EXPECT_EQ(gateway.Seen().secureRequests, 1);
    EXPECT_THAT(gateway.Seen().tunnels, ElementsAre(AllOf(HasSubstr("CONNECT 192.88.99.1:2000 HTTP/1.1\r\n"),
                                                          HasSubstr("Proxy-Authorization: Basic YW5uOnB3\r\n"))));

    Slot<NetworkSettings>().webSocketProxy = HttpProxy{{"127.0.0.1", servers.Web().Port()}};
    Open();
    EXPECT_THAT(Events(1), ElementsAre(HasSubstr("The proxy refused the tunnel: HTTP/1.1 4")));
}

TEST_F(WebSocketTest, AHandshakeThatHangsTimesOut) {
    gateway.SetManner(Gateway::Manner::Hang);
    Open();
    // The clock moves only after the gateway has the request; moved earlier, the time could pass
    // before the timeout started to count.
    ASSERT_TRUE(StepUntil([&] { return gateway.Seen().requests == 1; }));
    clock.Advance(options.handshakeTimeout);
    EXPECT_THAT(Events(1), ElementsAre("The opening handshake timed out"));
}

TEST_F(WebSocketTest, PingsKeepAQuietPeerAndEndADeadOne) {
    // With a pong timeout this long, silence cannot end the connection while the test waits for
    // the second ping.
    options.pongTimeout = 1e9;
    OpenAndWait();
    ASSERT_TRUE(StepUntil([&] { return gateway.Seen().pings >= 2; }, 1)) << "a pong must arm the next ping";
    EXPECT_TRUE(socket->IsOpen());

    options.pongTimeout = 10;
    // A deaf gateway still completes the handshake, as the "open" event shows, and then leaves the
    // pings unanswered.
    gateway.SetManner(Gateway::Manner::Deaf);
    OpenAndWait();
    EXPECT_THAT(Events(2, 1), ElementsAre("open", "The server stopped answering"));
}

}  // namespace
}  // namespace torvane
