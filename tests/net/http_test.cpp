/*
 * Sends the scripts' HTTP requests to sandbox servers and checks which handler hears the result.
 * Ordinary requests must pass the address rules of the signed configuration, while payment posts
 * go through the network manager, which judges certificates and replies in its own way. Both kinds
 * end in the script functions ok and failed, which append to one list. Answer() insists on a
 * single entry there, so a handler that runs twice, or both handlers running, fails the test.
 */
#include "base/json.h"
#include "engine/scene/scene_object.h"
#include "net/bindings.h"
#include "net/http_request_instance.h"
#include "net/network_manager.h"
#include "support/host/host_test.h"
#include "support/sandbox/test_sandbox.h"
#include "support/sandbox/tls_test_server.h"

namespace torvane {
namespace {

using sandbox::Fault;
using sandbox::Response;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class HttpTest : public WithSandbox<HostTest> {
protected:
    // No configuration is made current here; tests that need one call MakeCurrent() themselves.
    // The echo answers 201, so each success through it also shows that 200 is not the only good
    // status.
    HttpTest() : WithSandbox(std::initializer_list<BindFunction>{BindNet}) {
        SceneObject::Create("network").AddComponent<NetworkManager>();
        servers.Web().Route("POST", "/echo", [](const auto& request) { return Response::Text(request.body, 201); });
        Lua(R"(Http, net, answers = Host.HttpRequestInstance, Host.NetworkManager.Instance, {}
               game, legacy, web = 'https://192.88.99.1:2300/v1/', 'http://192.88.99.1:2300/v1/', 'https://sandbox.torvane.test/'
               function ok(text) answers[#answers + 1] = 'ok ' .. text end
               function failed(text) answers[#answers + 1] = 'failed ' .. text end
               function Post(url, body) Host.Util.SetHttpRequest(url, body, ok, failed) end
               function Get(url) Host.Util.SetHttpGet(url, ok, failed) end)");
    }

    // The one answer that the statement leads to.
    std::string Answer(std::string_view code) {
        // An empty statement waits for a request that is already under way.
        Lua(code);
        EXPECT_TRUE(StepUntil([&] { return Eval<int>("#answers") > 0; }));
        // Two frames more, in which a second answer would show itself.
        Step(2);
        EXPECT_EQ(Eval<int>("#answers"), 1);
        return Eval<std::string>("table.remove(answers)");
    }

    std::string Counters() {
        return Show(
            "Http.StartedRequestCount, Http.CompletedRequestCount, Http.FailedRequestCount, Http.ActiveRequestCount");
    }
};

TEST_F(HttpTest, PostAndGetReachTheLoginBaseInBothModesAndOtherHostsOverHttps) {
    servers.MakeCurrent();
    EXPECT_THAT(Answer(R"(Post(game .. 'login', '{"uid":"七"}'))"), StartsWith(R"(ok {"uid":"七","mediaToken":")"));
    EXPECT_EQ(servers.Login().Requests().at(0).Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(Answer("Http():RequestGet(game .. 'status', ok)"), R"(ok {"open":true})");
    // A nil body is sent as an empty one.
    EXPECT_EQ(Answer("Http():Request(web .. 'echo', nil, ok)"), "ok ");

    servers.MakeCurrent(sandbox::Transport::Legacy);
    EXPECT_THAT(Answer(R"(Post(legacy .. 'login', '{"uid":"7"}'))"), StartsWith("ok "));
    EXPECT_THAT(Answer("Get(legacy .. 'status')"), StartsWith("ok "));
    // Three requests in the pinned mode and two in the legacy one.
    EXPECT_EQ(Counters(), "5, 5, 0, 0");
}

TEST_F(HttpTest, ARefusedRequestIsNeverSent) {
    // Must come before MakeCurrent(): this is the case without a configuration.
    EXPECT_EQ(Answer("Get(game .. 'status')"), "failed 新正式服网络配置缺失或过期");
    servers.MakeCurrent();
    // A plain address in the pinned mode, a fragment, a user part, no scheme, and an empty host.
    for (const char* url : {"legacy .. 'login'", "game .. 'login#x'", "'https://u@192.88.99.1:2300/v1/login'", "'v1'",
                            "'https:///192.88.99.1:2300/v1/login'"}) {
        EXPECT_EQ(Answer("Post(" + std::string(url) + ", '{}')"),
                  "failed 请求必须使用 HTTPS 或签名配置明确允许的兼容游戏入口");
    }
    EXPECT_EQ(Answer("Get(legacy .. 'status')"), "failed HTTP 请求不属于签名配置的兼容游戏入口");
    EXPECT_THAT(Answer("Get('file://" + folder.Write("private", "text") + "')"), StartsWith("failed "));

    Json configuration = servers.Configuration(ProductionNetworkConfig::Now());
    configuration["gameTlsSpkiSha256"] = {std::string(64, 'a')};
    servers.MakeCurrent(configuration);
    // The marker stands in both the query and the body, and the log must repeat neither when it
    // reports the failure.
    EXPECT_THAT(Answer("Post(game .. 'login?token=MARKER', 'MARKER')"), StartsWith("failed "));

    EXPECT_TRUE(servers.Login().Requests().empty());
    // A refused request still counts as started and as failed, so the counters balance although
    // nothing was sent.
    EXPECT_EQ(Counters(), "9, 0, 9, 0");
    EXPECT_EQ(log.Count("HTTP request failed: "), 9);
    EXPECT_FALSE(log.Has("MARKER"));
}

TEST_F(HttpTest, ErrorsRedirectsAndSilenceEndInTheErrorHandler) {
    servers.MakeCurrent();
    EXPECT_THAT(Answer("Get(game .. 'nothing')"), AllOf(StartsWith("failed "), HasSubstr("404")));
    // A 300 that leads nowhere is neither a success nor an error status, and it must still end in
    // the error handler.
    servers.Login().Inject("status", Fault::Status(300), 1);
    EXPECT_EQ(Answer("Get(game .. 'status')"), "failed HTTP request failed");

    // Both targets exist and would answer, so a failure shows that the redirect was not followed.
    servers.Web().Inject("/moved", Fault::Redirect("/echo", 307));
    servers.Login().Inject("/moved", Fault::Redirect("/v1/status"));
    EXPECT_THAT(Answer("Post(web .. 'moved', '{}')"), StartsWith("failed "));
    EXPECT_THAT(Answer("Get(game .. 'moved')"), StartsWith("failed "));

    servers.Login().Inject("slow", Fault::Hang());
    Lua("Get(game .. 'slow')");
    // Within the limit: the request is still active after 14.5 seconds, and 0.6 more end it.
    Step(1, 14.5);
    ASSERT_TRUE(StepUntil([&] { return !servers.Login().Requests("slow").empty(); }));
    EXPECT_EQ(Counters(), "5, 0, 4, 1");
    clock.Advance(0.6);
    EXPECT_THAT(Answer(""), StartsWith("failed "));
}

TEST_F(HttpTest, NoHandlerRunsAfterACancellationNotEvenAQueuedOne) {
    servers.MakeCurrent();
    servers.Login().Inject("slow", Fault::Hang());
    Lua("Get(game .. 'slow') Get(game .. 'status')");
    // The status reply has completed, but its handler only waits in the queue. Cancelling at this
    // moment tests that it is dropped.
    ASSERT_TRUE(StepUntil([] { return HttpRequestInstance::Statistics().CompletedRequestCount == 1; }));
    HttpRequestInstance::CancelAllRequests();
    // The cancelled request becomes a failure, while the finished one stays completed although its
    // handler never ran.
    EXPECT_EQ(Counters(), "2, 1, 1, 0");

    servers.Login().ClearFaults();
    // Answer() would also trip over a late call from the requests before.
    EXPECT_EQ(Answer("Post(web .. 'echo', 'later')"), "ok later");
    EXPECT_EQ(Counters(), "3, 2, 1, 0");
}

TEST_F(HttpTest, AFailingHandlerIsCountedAndTheRequestStaysCompleted) {
    servers.MakeCurrent();
    // Calling ok first gives Answer() its entry. An error in the success handler is logged and
    // counted, and must not call the error handler too.
    Answer("Host.Util.SetHttpGet(game .. 'status', function() ok('') error('no good') end, failed)");
    EXPECT_EQ(log.TakeErrors("HTTP success callback failed\n"), 1);
    EXPECT_EQ(Show("Http.CallbackFailureCount, Http.CompletedRequestCount"), "1, 1");
}

TEST_F(HttpTest, ARechargeReplyMustBeJsonFromATrustedServer) {
    // The body comes first, then the address, the success handler and the error handler.
    const auto recharge = [&](const std::string& arguments) {
        return Answer("net:sendHttpWithRecharge(" + arguments + ", failed)");
    };
    EXPECT_EQ(recharge("'[1, 2]', web .. 'echo', ok"), "ok [1, 2]");
    EXPECT_THAT(recharge("'<html>', web .. 'echo', ok"), StartsWith("failed "));
    EXPECT_THAT(recharge("'', web .. 'echo', ok"), StartsWith("failed "));
    // Unlike the ordinary requests, a payment post hands an error in its success handler to the
    // error handler.
    EXPECT_THAT(recharge("'1', web .. 'echo', function() error('no good') end"), HasSubstr("no good"));
    EXPECT_EQ(
        recharge("'{}', game .. 'login', ok"),
        "failed SSL peer certificate or SSH remote key was not OK: SSL certificate problem: self-signed certificate");
    EXPECT_TRUE(servers.Login().Requests().empty()) << "its certificate is signed by itself";
}

TEST_F(HttpTest, ARechargeReplyCutShortIsAFailureEvenWhenItsStartIsJson) {
    // Ten bytes that are complete JSON by themselves. With 999,990 spaces they make the announced
    // million, so only the length can tell that the reply was cut.
    const std::string start = R"({"a":true})";
    servers.Web().Route("POST", "/cut",
                        [&](const auto&) { return Response::JsonText(start + std::string(999'990, ' ')); });
    servers.Web().Inject("/cut", Fault::Cut(start.size()));
    const auto authority = servers.Keys().Authority();
    // One certificate names all three hosts and is signed by the sandbox's authority, so only the
    // way each server ends its reply differs.
    auto named = sandbox::CertificateRequest::ForHost("mid-record.test");
    named.subjectAltName += ",DNS:in-order.test,DNS:whole.test";
    const auto identity = sandbox::IssueCertificate(named, servers.Keys().Key("web"), &authority);
    // Declared ahead of the servers whose handlers refer to it, so that it outlives them.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n";
    const TlsTestServer midRecord({identity}, [&](TlsTestServer::Connection& c) {
        c.Write(head + start);
        // Breaks off inside a TLS record, 100 bytes into it.
        c.WriteCut(std::string(1000, ' '), 100);
    });
    const TlsTestServer closedInOrder({identity}, [&](TlsTestServer::Connection& c) {
        c.Write(head + start);
        // An orderly TLS close, yet far short of the announced length.
        c.CloseNotify();
    });
    const TlsTestServer whole({identity}, [&](TlsTestServer::Connection& c) {
        // The complete counterpart: ten bytes announced and ten sent. It succeeds despite the 503,
        // as a payment post goes by the reply and not by the status.
        c.Write("HTTP/1.1 503 Busy\r\nContent-Length: 10\r\n\r\n" + start);
    });
    const std::pair<const TlsTestServer*, const char*> sites[] = {
        {&midRecord, "mid-record.test"}, {&closedInOrder, "in-order.test"}, {&whole, "whole.test"}};
    for (const auto& [server, host] : sites) servers.Map(host, 443, server->Port());
    servers.Attach();

    const auto recharge = [&](const std::string& url) {
        return Answer("net:sendHttpWithRecharge('{}', '" + url + "', ok, failed)");
    };
    // The sandbox closes without the closing alert.
    EXPECT_EQ(recharge(sandbox::WebOrigin + "/cut"), "failed Transferred a partial file");
    EXPECT_EQ(recharge("https://mid-record.test/"), "failed Transferred a partial file");
    EXPECT_EQ(recharge("https://in-order.test/"), "failed Transferred a partial file");
    EXPECT_EQ(recharge("https://whole.test/"), "ok " + start);
}

TEST_F(HttpTest, APaymentPostHearsBackInTimeAndNeverGoesOutInClear) {
    servers.Web().Inject("/stuck", Fault::Hang());
    Lua("net:sendHttpWithRecharge('{}', web .. 'stuck', ok, failed)");
    // The clock may only move once the server has the request, so that the limit is measured on a
    // reply that does not come.
    ASSERT_TRUE(StepUntil([&] { return !servers.Web().Requests("/stuck").empty(); }));
    Step(1, 29.9);
    EXPECT_EQ(Eval<int>("#answers"), 0);
    // 29.9 + 0.2 seconds pass the limit of 30, twice that of an ordinary request.
    clock.Advance(0.2);
    EXPECT_THAT(Answer(""), StartsWith("failed "));

    // A 307 would repeat the post with its body, here over plain HTTP. The echo's empty record
    // shows that it was not followed.
    servers.Web().Inject("/pay", Fault::Redirect("http://sandbox.torvane.test/echo", 307));
    EXPECT_THAT(Answer("net:sendHttpWithRecharge('{\"pay\": 1}', web .. 'pay', ok, failed)"), StartsWith("failed "));
    EXPECT_TRUE(servers.Web().Requests("/echo").empty());
}

TEST_F(HttpTest, ThePageAddressReachesTheBrowserAsItIs) {
    std::vector<std::string> opened;
    // Takes the place of the system's browser and records what would have been opened.
    Slot<Application::Device>().openUrl = [&](const std::string& url) { opened.push_back(url); };
    servers.Web().Route("POST", "/page", [](const auto&) { return Response::Text(R"({"data":"a b;$(c)`d`"})", 500); });

    // The first two replies give no page to open. As sendHttpWithHead takes no handlers, the
    // payment post is there to give Answer() something to wait for.
    Answer(R"(net:sendHttpWithHead('7"', web .. 'echo', 'https://unopened.test/')
              net:sendHttpWithHead('7', web .. 'nothing', 'https://unopened.test/')
              net:sendHttpWithRecharge('1', web .. 'echo', ok))");
    Lua("net:sendHttpWithHead('7', web .. 'page', 'https://pay.test/?k=')");
    ASSERT_TRUE(StepUntil([&] { return !opened.empty(); }));
    // The reply's data is appended to the address unescaped, even from a 500. The spaces and shell
    // characters must arrive untouched, and no other page may have been opened.
    EXPECT_THAT(opened, ElementsAre("https://pay.test/?k=a b;$(c)`d`"));
    const auto request = servers.Web().Requests("/page").at(0);
    EXPECT_EQ(request.body + request.Header("Content-Type"), R"({"uid":"7"}application/json)");
}

}  // namespace
}  // namespace torvane
