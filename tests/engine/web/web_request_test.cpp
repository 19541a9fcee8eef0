/*
 * Sends web requests to sandboxed test servers and checks results, limits, refusals, threading and
 * the reuse of connections. A test builds a WebRequest, often plants a fault for a path on the
 * server, and then usually lets Finish send it and step the engine until it is done. Recorder and
 * Verdict note what the handlers were given or asked, while the servers' logs of requests,
 * connections and handshakes show what really arrived.
 */
#include "engine/web/web_request.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "base/files.h"
#include "engine/scene/scene_object.h"
#include "engine/web/network_settings.h"
#include "support/sandbox/test_sandbox.h"
#include "support/sandbox/tls_test_server.h"

namespace torvane {
namespace {

using sandbox::Fault;
using sandbox::Response;
using sandbox::WebOrigin;
using ::testing::HasSubstr;

struct Recorder final : DownloadHandler {
    bool WantsBody(const ResponseHead& head) override { return head.status != unwantedStatus; }
    bool ReceiveData(ByteView data) override {
        if (diskFull) throw IOException("No space left");
        received += data.size();
        return true;
    }
    void CompleteContent() override { completed = true; }

    int unwantedStatus = 0;
    bool diskFull = false;
    std::atomic<size_t> received = 0;
    std::atomic<bool> completed = false;
};

struct Verdict final : CertificateHandler {
    explicit Verdict(bool accept) : accept(accept) {}
    bool ValidateCertificate(ByteView) const override {
        // Counts refusals as well as consents. A request that rides on an earlier connection does
        // not ask again, so the count tells reuse from a new handshake.
        ++asked;
        return accept;
    }

    const bool accept;
    mutable std::atomic<int> asked = 0;
};

class WebRequestTest : public SandboxTest {
protected:
    WebRequestTest() {
        Files::Replace(servers.WebRoot() + "/file", content);
        for (auto* server : {&web, &servers.Login()}) {
            for (const char* method : {"GET", "POST", "PUT"}) {
                server->Route(method, "/echo", [](const auto& request) { return Response::Text(request.body); });
            }
        }
    }

    // A request that does not finish in time fails the test here but is still returned, so the
    // caller's checks run on it too.
    WebRequest& Finish(WebRequest& request) {
        request.Send();
        EXPECT_TRUE(StepUntil([&] { return request.IsDone(); }));
        return request;
    }
    // Moves the finished request out, since a reference to a temporary would dangle once the
    // caller's statement ends.
    WebRequest Finish(WebRequest&& request) { return std::move(Finish(request)); }
    WebRequest Get(const std::string& url) { return Finish(WebRequest::Get(url)); }

    WebRequest GetJudged(const std::string& url, std::shared_ptr<Verdict> verdict) {
        auto request = WebRequest::Get(url);
        request.SetCertificateHandler(std::move(verdict));
        return Finish(std::move(request));
    }

    WebRequest Streamed() {
        // A fresh recorder each time, with the fixture holding one share. Settings such as
        // diskFull must therefore be made after this call and before Send.
        recorder = std::make_shared<Recorder>();
        auto request = WebRequest::Get(fileUrl);
        request.SetDownloadHandler(recorder);
        return request;
    }

    sandbox::HttpServer& web = servers.Web();
    // 5 + 300000 + 3 = 300008 bytes, with marked ends so that a lost head or tail shows.
    const std::string content = "begin" + std::string(300'000, '.') + "end";
    const std::string fileUrl = WebOrigin + "/file";
    const std::string echoUrl = WebOrigin + "/echo";
    std::shared_ptr<Recorder> recorder;
};

TEST_F(WebRequestTest, BodiesAndHeadersArriveUnchanged) {
    const Bytes binary = {0, 1, '\r', '\n', 255};
    auto post = WebRequest::Post(echoUrl, binary);
    post.SetRequestHeader("content-type", "application/json");
    EXPECT_EQ(Finish(post).Data(), binary);
    EXPECT_EQ(post.UploadProgress(), 1);
    EXPECT_EQ(Finish(WebRequest::Put(echoUrl, ToBytes(content))).Text(), content);
    EXPECT_TRUE(Finish(WebRequest::Post(echoUrl, {})).Succeeded());
    Finish(
        WebRequest::PostForm(echoUrl, {FormField::Text("n", "7"), FormField::File("f", binary, "a.png", "image/png")}));

    auto seen = web.Requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].method, "PUT");
    EXPECT_EQ(seen[3].form["n"].content, "7");
    EXPECT_EQ(seen[3].form["f"].content, AsText(binary));
    EXPECT_EQ(seen[3].form["f"].fileName, "a.png");
    EXPECT_EQ(seen[3].form["f"].contentType, "image/png");
    EXPECT_EQ(seen[3].connection, seen[0].connection) << "ordinary requests share a connection";

    auto ranged = WebRequest::Get(fileUrl);
    // Offset 300004 is the last dot, so the rest of the 300008 bytes is ".end".
    ranged.SetRequestHeader("Range", "bytes=300004-");
    EXPECT_EQ(Finish(ranged).Text(), ".end");
    EXPECT_EQ(ranged.GetResponseHeader("content-range"), "bytes 300004-300007/300008");
}

TEST_F(WebRequestTest, HeaderCannotSmuggleAnother) {
    auto request = WebRequest::Get(echoUrl);
    // A line break in the name or the value would start a new header line, so both are refused as
    // soon as they are set.
    EXPECT_THROW(request.SetRequestHeader("Authorization", "x\r\nHost: other"), ArgumentException);
    EXPECT_THROW(request.SetRequestHeader("A: b\r\nC", "x"), ArgumentException);
}

TEST_F(WebRequestTest, IncompleteOrRefusedAnswerIsNeverASuccess) {
    const auto missing = Get(WebOrigin + "/missing");
    EXPECT_TRUE(missing.IsHttpError() && !missing.IsNetworkError());
    EXPECT_THAT(missing.Error(), HasSubstr("404"));

    web.Inject("/file", Fault::Cut(1000), 1);
    EXPECT_TRUE(Finish(Streamed()).IsNetworkError());
    EXPECT_FALSE(recorder->completed);

    // The answer is padded far past the limit set below. The status has arrived by then, so the
    // code stays 200 although the request fails, and the data kept does not exceed the limit.
    web.Inject("/file", Fault::Pad(uint64_t{1} << 50), 1);
    auto endless = WebRequest::Get(fileUrl);
    endless.SetMaxBytes(content.size());
    EXPECT_TRUE(Finish(endless).IsNetworkError());
    EXPECT_EQ(endless.ResponseCode(), 200);
    EXPECT_LE(endless.Data().size(), content.size());

    auto failing = Streamed();
    recorder->diskFull = true;
    EXPECT_EQ(Finish(failing).Error(), "No space left");
    EXPECT_THROW(std::rethrow_exception(failing.HandlerFailure()), IOException);
}

// The network thread lets go of its transfer just after the request is done. A request dropped before that leaves
// what its handler raised to this thread, which reads it and must be the one to destroy it.
TEST_F(WebRequestTest, AHandlersFailureIsReadWhileTheNetworkThreadLetsGoOfIt) {
    for (int round = 0; round < 20; ++round) {
        std::exception_ptr failure;
        {
            auto failing = Streamed();
            recorder->diskFull = true;
            failing.Send();
            // Spins without stepping, to catch the request the moment it is done and drop it while
            // the network thread may still hold the transfer. The deadline keeps a hang from
            // blocking the run.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!failing.IsDone() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            ASSERT_TRUE(failing.IsDone());
            // Copied out before the request dies at the closing brace; the exception_ptr keeps the
            // exception alive until it is rethrown below.
            failure = failing.HandlerFailure();
        }
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            EXPECT_EQ(KindOf(error), "IOException");
        }
    }
}

TEST_F(WebRequestTest, HandlerSeesNoBodyThatItDidNotWant) {
    web.Inject("/file", Fault::Status(500), 1);
    auto request = Streamed();
    recorder->unwantedStatus = 500;
    EXPECT_TRUE(Finish(request).IsHttpError() && !request.IsNetworkError());
    EXPECT_EQ(recorder->received, 0u);

    // The redirect's own answer must not reach the handler: received matches the content exactly,
    // without a byte more.
    web.Inject("/file", Fault::Redirect("/file"), 1);
    EXPECT_TRUE(Finish(Streamed()).Succeeded());
    EXPECT_EQ(recorder->received, content.size());
    EXPECT_TRUE(recorder->completed);
}

TEST_F(WebRequestTest, TimeOutFollowsTheEnginesClockAndSilencesTheHandler) {
    web.Inject("/file", Fault::Stall(1000));
    auto request = Streamed();
    request.SetTimeout(15);
    request.Send();
    // Waits until the stall has really set in. The steps after it then move the engine's clock by
    // 14.9 and 0.2 seconds, to either side of the time-out of 15.
    ASSERT_TRUE(StepUntil([&] { return recorder->received == 1000; }));
    EXPECT_EQ(request.ResponseCode(), 200);
    Step(1, 14.9);
    EXPECT_FALSE(request.IsDone());
    Step(1, 0.2);
    EXPECT_EQ(request.Error(), "Request timed out");

    web.ClearFaults();
    EXPECT_EQ(Get(fileUrl).Text(), content);
    EXPECT_EQ(recorder->received, 1000u);
}

struct Fetcher final : Component {
    // Takes the request by value, so the coroutine frame owns it and destroying the frame drops
    // the request with its handler.
    Routine Fetch(WebRequest request) {
        co_await request.Send();
        text = request.Text();
    }
    std::string text;
};

TEST_F(WebRequestTest, RoutineAwaitsARequestAndStoppingItReleasesTheHandler) {
    auto& fetcher = SceneObject::Create().AddComponent<Fetcher>();
    const auto fetch = fetcher.StartRoutine(fetcher.Fetch(WebRequest::Get(fileUrl)));
    ASSERT_TRUE(StepUntil([&] { return fetch.IsDone(); }));
    EXPECT_EQ(fetcher.text, content);

    web.Inject("/file", Fault::Stall(10));
    const auto stalled = fetcher.StartRoutine(fetcher.Fetch(Streamed()));
    ASSERT_TRUE(StepUntil([&] { return recorder->received == 10; }));
    stalled.Stop();
    // The fixture's own share is the only one left, so the stop has already released the
    // request's.
    EXPECT_EQ(recorder.use_count(), 1);
}

TEST_F(WebRequestTest, RequestInFlightNeitherHoldsUpNorOutlivesTheEngine) {
    web.Inject("/file", Fault::Hang());
    auto request = WebRequest::Get(fileUrl);
    request.Send();
    ASSERT_TRUE(StepUntil([&] { return !web.Requests().empty(); }));
    // The engine goes away while the server still holds the request open. The request object
    // outlives it and has to turn into a failure without waiting for an answer.
    engine.reset();
    EXPECT_TRUE(request.IsNetworkError());
}

TEST_F(WebRequestTest, RedirectsStopAtTheLimitAndKeepCredentialsAtHome) {
    web.Inject("/loop", Fault::Redirect("/loop"));
    for (const int limit : {0, 3}) {
        web.ClearRequests();
        auto request = WebRequest::Get(WebOrigin + "/loop");
        request.SetRedirectLimit(limit);
        EXPECT_TRUE(Finish(request).IsNetworkError());
        EXPECT_EQ(request.ResponseCode(), 302);
        // The first request does not count as a redirect: limit 0 lets 1 request through and limit
        // 3 lets 4.
        EXPECT_EQ(web.Requests().size(), limit + 1u);
    }

    auto& other = servers.AddSite("other.test");
    servers.Attach();
    // A 302 turns the POST into a GET without a body, while a 307 repeats method and body. In both
    // cases the Authorization header stays behind, because the host changes.
    for (const auto& [status, method, body] : {std::tuple(302, "GET", ""), std::tuple(307, "POST", "data")}) {
        web.Inject("/echo", Fault::Redirect("https://other.test/landing?a=%2F", status), 1);
        auto request = WebRequest::Post(echoUrl, ToBytes("data"));
        request.SetRequestHeader("Authorization", "Bearer secret");
        Finish(request);
        const auto landed = other.Requests().back();
        EXPECT_EQ(landed.target, "/landing?a=%2F");
        EXPECT_EQ(landed.method, method);
        EXPECT_EQ(landed.body, body);
        EXPECT_EQ(landed.Header("Authorization"), "");
    }
}

TEST_F(WebRequestTest, NeitherAUrlNorARedirectReachesAFileOrAnUnmappedHost) {
    const std::string local = "file://" + folder.Write("secret", "secret");
    for (const auto& [url, error] : std::vector<std::pair<std::string, std::string>>{
             {local, "Unsupported URL scheme"},
             {"ftp://127.0.0.1/", "Unsupported URL scheme"},
             {"https://elsewhere.test/", "elsewhere.test:443 is not mapped"},
             {WebOrigin + ":8443/", "is not mapped"},
         }) {
        EXPECT_THAT(Get(url).Error(), HasSubstr(error));
        web.Inject("/hop", Fault::Redirect(url), 1);
        auto redirected = WebRequest::Get(WebOrigin + "/hop");
        // The permission covers the request's own URL only; a redirect to the file is still
        // refused.
        redirected.AllowLocalFile();
        EXPECT_THAT(Finish(redirected).Error(), HasSubstr(error));
    }
    EXPECT_EQ(Get("127.0.0.1/no-scheme").Error(), "Malformed URL");

    // A space, '%', '#' and '?' in a file name must be taken literally, not as escapes, a fragment
    // or a query.
    auto allowed = WebRequest::Get("file://" + folder.Write("50% #1?.txt", "local"));
    allowed.AllowLocalFile();
    EXPECT_EQ(Finish(allowed).Text(), "local");
}

TEST_F(WebRequestTest, WhatWentOutOverTlsIsNeverRedirectedInClear) {
    const std::string plain = "http://" + sandbox::WebHost + "/echo";
    web.Inject("/moved", Fault::Redirect(plain, 307));
    // Starts in clear, goes over TLS to /moved and from there back to clear. One TLS hop on the
    // way is enough for the refusal, and 307 is used because it would send the body again.
    web.Inject("/bounce", Fault::Redirect(WebOrigin + "/moved", 307));
    for (const std::string& url : {WebOrigin + "/moved", "http://" + sandbox::WebHost + "/bounce"}) {
        auto request = WebRequest::Post(url, ToBytes(R"({"pay": 1})"));
        EXPECT_EQ(Finish(request).Error(), "Insecure redirect refused");
        EXPECT_EQ(request.ResponseCode(), 307);
    }
    EXPECT_TRUE(web.Requests("/echo").empty());

    web.Inject("/onward", Fault::Redirect(plain, 307));
    EXPECT_EQ(Finish(WebRequest::Post("http://" + sandbox::WebHost + "/onward", ToBytes("x"))).Text(), "x");
}

TEST_F(WebRequestTest, OrdinaryValidationChecksTheRootAndTheOriginalHost) {
    servers.Map("impostor.test", 443, web.Port());
    servers.Attach();
    EXPECT_TRUE(Get(echoUrl).Succeeded());
    EXPECT_TRUE(Get("https://impostor.test/echo").IsNetworkError());
    // Names a certificate that did not issue the server's. The connection left by the first
    // request must not serve here either, and the count of 1 below shows that neither refused
    // request got as far as the server's log.
    Slot<NetworkSettings>().caFile = folder.Write("other.pem", servers.GameIdentity().certificatePem);
    EXPECT_TRUE(Get(echoUrl).IsNetworkError());
    EXPECT_EQ(web.Requests().size(), 1u);
}

// A connection, or a TLS session, serves a later request only when that asks for exactly the rules that judged it.
TEST_F(WebRequestTest, ConnectionAcceptedUnderOneRuleNeverServesAnother) {
    const auto yes = std::make_shared<Verdict>(true);
    const auto alsoYes = std::make_shared<Verdict>(true);
    const auto no = std::make_shared<Verdict>(false);
    ASSERT_TRUE(Get(echoUrl).Succeeded());
    EXPECT_TRUE(GetJudged(echoUrl, no).IsNetworkError());

    const std::string selfSigned = "https://192.88.99.1:2300/echo";
    EXPECT_TRUE(GetJudged(selfSigned, yes).Succeeded());
    EXPECT_TRUE(GetJudged(selfSigned, yes).Succeeded());
    // Two requests but one question: the second used the connection the first had opened.
    EXPECT_EQ(yes->asked, 1);
    // Another object counts as another rule even though it gives the same answer, so it is asked
    // itself and gets its own connection.
    EXPECT_TRUE(GetJudged(selfSigned, alsoYes).Succeeded());
    EXPECT_EQ(alsoYes->asked, 1);
    EXPECT_TRUE(GetJudged(selfSigned, no).IsNetworkError());
    EXPECT_TRUE(Get(selfSigned).IsNetworkError());
    const auto requests = servers.Login().Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].connection, requests[0].connection);
    EXPECT_NE(requests[2].connection, requests[0].connection);
}

// The same host and rules, but another route: the connection that the first one made is of no use.
TEST_F(WebRequestTest, AConnectionServesOnlyTheRouteThatItWasMadeFor) {
    const auto yes = std::make_shared<Verdict>(true);
    EXPECT_TRUE(GetJudged(echoUrl, yes).Succeeded());
    // Same name, port and verdict object, but a different server behind them. The verdict is asked
    // a second time because a new connection has to be made.
    servers.Map(sandbox::WebHost, 443, servers.Login().Port());
    servers.Attach();
    EXPECT_TRUE(GetJudged(echoUrl, yes).Succeeded());
    EXPECT_EQ(servers.Login().Requests().size(), 1u);
    EXPECT_EQ(yes->asked, 2);
}

// On a machine whose OpenSSL configuration allows anything, so that only the client's own demands refuse.
TEST_F(WebRequestTest, NoRequestAcceptsANameOutsideTheAltNameAnOldProtocolOrAWeakKey) {
    WeakenSystemTls(0);
    const auto authority = servers.Keys().Authority();
    const auto issued = [&](bool altName, int bits) {
        auto request = sandbox::CertificateRequest::ForHost("odd.test");
        if (!altName) request.subjectAltName.clear();
        return sandbox::IssueCertificate(request, servers.Keys().Key("odd", bits), &authority);
    };
    struct Case {
        const char* what;
        TlsTestServer::Settings server;
        // This one is for a request with ordinary validation, the next for one whose certificate
        // handler says yes: that can excuse the name but not the short key or the old protocol.
        bool refused;
        bool refusedDespiteAHook;
    };
    const Case cases[] = {
        {"sound", {issued(true, 2048)}, false, false},
        {"name in the subject only", {issued(false, 2048)}, true, false},
        {"RSA-1024", {issued(true, 1024), 0, 0, 0}, true, true},
        {"TLS 1.0", {issued(true, 2048), TLS1_VERSION, TLS1_VERSION, 0}, true, true},
    };
    for (const Case& c : cases) {
        const TlsTestServer server(c.server);
        servers.Map("odd.test", 443, server.Port());
        servers.Attach();
        EXPECT_EQ(Get("https://odd.test/").IsNetworkError(), c.refused) << c.what;
        EXPECT_EQ(GetJudged("https://odd.test/", std::make_shared<Verdict>(true)).IsNetworkError(),
                  c.refusedDespiteAHook)
            << c.what;
        // Each bool counts as 0 or 1, so the case with the name in the subject expects 2 - 1 - 0 =
        // 1 handshake, and the last two cases expect none.
        EXPECT_EQ(server.Handshakes(), 2 - c.refused - c.refusedDespiteAHook) << c.what;
    }
}

TEST_F(WebRequestTest, RequestsThatShareLanesWaitForOneAndTakeItWithoutAFrame) {
    const auto lanes = std::make_shared<RequestLanes>(2);
    const auto inLane = [&](const std::string& url, double timeout) {
        auto request = WebRequest::Get(url);
        request.SetLanes(lanes);
        request.SetTimeout(timeout);
        request.Send();
        return request;
    };
    web.Inject("/held", Fault::Hang());
    std::vector<WebRequest> held, waiting;
    // Both lanes are taken by requests that hang. Their time-out of 0 sets no limit, so they
    // outlast the 10 seconds below.
    for (int i = 0; i < 2; ++i) held.push_back(inLane(WebOrigin + "/held", 0));
    for (int i = 0; i < 5; ++i) waiting.push_back(inLane(fileUrl, 5));
    ASSERT_TRUE(StepUntil([&] { return web.Requests("/held").size() == 2; }));
    // A time-out counts from when the request takes its lane.
    Step(1, 10);
    EXPECT_EQ(lanes->Busy(), 2u);
    EXPECT_TRUE(web.Requests("/file").empty());
    EXPECT_TRUE(std::ranges::none_of(waiting, &WebRequest::IsDone));

    // Frees one lane, through which the five waiting requests must pass in turn. The loop only
    // sleeps and does not step the engine, so the hand-over cannot depend on a frame.
    held[0].Abort();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!std::ranges::all_of(waiting, &WebRequest::IsDone) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const WebRequest& request : waiting) EXPECT_EQ(request.Text(), content);
    EXPECT_EQ(web.Requests("/file").size(), 5u);
    EXPECT_EQ(lanes->Busy(), 1u);
    web.ClearFaults();
}

// A fully qualified spelling reaches the same server, so the certificate is held to the name the connection uses.
TEST_F(WebRequestTest, TrailingDotNamesTheSameServerForTheCertificate) {
    const auto authority = servers.Keys().Authority();
    for (const std::string host : {"odd.test", "192.88.99.1"}) {
        const TlsTestServer server({sandbox::IssueCertificate(sandbox::CertificateRequest::ForHost(host),
                                                              servers.Keys().Key("odd"), &authority)});
        servers.Map(host, 443, server.Port());
        servers.Attach();
        auto plain = Get("https://" + host + "./");
        EXPECT_TRUE(plain.Succeeded()) << host << " " << plain.Error();
        EXPECT_TRUE(GetJudged("https://" + host + "./", std::make_shared<Verdict>(true)).Succeeded()) << host;
        EXPECT_EQ(server.Handshakes(), 2) << host;
    }
}

TEST(NetworkSettingsTest, MappingLeadsToLoopbackOnly) {
    const NetworkSettings mapped{.connectTo = {ConnectMapping::Parse("Game.Test:2000:127.0.0.1:4000")}};
    EXPECT_EQ(mapped.Route("game.test", 2000), (Destination{"127.0.0.1", 4000}));
    // A loopback address is its own destination and needs no mapping; the name in the next check
    // merely begins like one.
    EXPECT_EQ(mapped.Route("[::1]", 80), (Destination{"::1", 80}));
    EXPECT_FALSE(mapped.Route("127.0.0.1.example.test", 80));
    // Capitals, a trailing dot, full-width letters and the ideographic full stop must all come
    // down to the same mapped name.
    for (const char* spelling : {"GAME.TEST.", "ｇａｍｅ。test"}) {
        EXPECT_EQ(mapped.Route(spelling, 2000), (Destination{"127.0.0.1", 4000})) << spelling;
    }
    // An IPv4 address written in IPv6 form is unwrapped to plain IPv4 and counts as loopback too.
    EXPECT_EQ(mapped.Route("[::ffff:127.0.0.2]", 80), (Destination{"127.0.0.2", 80}));
    EXPECT_TRUE(NetworkSettings().Route("game.test", 80));
    // In turn: nothing at all, no target port, port 0, a port above 65535 and a target that is not
    // loopback.
    for (const char* bad : {"", "a:1:127.0.0.1", "a:0:127.0.0.1:1", "a:1:127.0.0.1:65536", "a:1:192.0.2.1:1"}) {
        EXPECT_THROW(ConnectMapping::Parse(bad), ArgumentException) << bad;
    }
}

}  // namespace
}  // namespace torvane
