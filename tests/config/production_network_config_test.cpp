/*
 * Runs the signed production network configuration through its whole life against sandbox servers:
 * published, fetched, checked, saved to a cache slot and only then put in force. Results are read
 * from the log, the retry prompt, the cache files and the requests the servers received. Simulated
 * time moves by Step, which drives timeouts and the refresh timer. A second Begin raises unless
 * Restart comes first, so tests restart between starts while the cache files stay. The later tests
 * make a configuration current directly and check how it governs game requests, above all those
 * that reach the login server.
 */
#include <fmt/format.h>

#include <tuple>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "config/trust_settings.h"
#include "core/util.h"
#include "engine/web/network_settings.h"
#include "engine/web/web_request.h"
#include "support/sandbox/test_sandbox.h"
#include "support/sandbox/tls_test_server.h"
#include "support/small_disk.h"
#include "ui/loading.h"
#include "ui/tips.h"

namespace torvane {
namespace {

using Network = ProductionNetworkConfig;
using sandbox::ConfigPath;
using sandbox::Fault;
using sandbox::WebOrigin;
using namespace std::string_literals;

// Raised both before a first start has succeeded and after the current configuration has expired.
constexpr const char* NoConfiguration = "新正式服网络配置缺失或过期";

class ProductionNetworkConfigTest : public SandboxTest {
protected:
    // The merge patch replaces arrays whole and leaves unnamed keys alone, so Revision(6,
    // {{"expiresAt", t}}) differs from Revision(6) in its expiry alone. The patch is applied last
    // and would win over the revision argument.
    Json Revision(int64_t revision, const Json& patch = Json::object()) {
        Json configuration = servers.Configuration(Network::Now());
        configuration["revision"] = revision;
        configuration.merge_patch(patch);
        return configuration;
    }
    // The signature covers the exact dump() text, which is why tests can compare SnapshotJson()
    // with dump(). Comparing a cache file with a new Signed(...) also relies on signing the same
    // text twice giving the same bytes.
    std::string Signed(const Json& configuration) { return servers.ConfigKey().Sign(configuration.dump()); }

    std::string CachePath(int slot) { return folder / fmt::format("data/torvane-production-network-{}.json", slot); }
    void Cache(int slot, const Json& configuration) { Files::Replace(CachePath(slot), Signed(configuration)); }
    // Gives the text without the byte order mark that the saved file starts with; Files::Read
    // shows the mark.
    std::string Cached(int slot) { return Files::ReadText(CachePath(slot)); }

    // Each is true when it ends in the ready action, false when it ends at the retry prompt.
    bool Start() {
        // Reset so that a ready call from an earlier start in the same test cannot pass for this
        // one.
        readyCalls = 0;
        Network::Begin([this] { ++readyCalls; });
        return Settle();
    }
    // Does not reset readyCalls, so it is meaningful only after a start that ended at the prompt
    // with the count still at 0.
    bool Retry() {
        UpdateTip::OnSureHandler();
        return Settle();
    }
    // Stops at whichever comes first, the ready action or the prompt, and checks that the log
    // agrees: one "no valid configuration" error at the prompt, none when ready. TakeErrors also
    // removes what it counts, so two failures in a row each count 1.
    bool Settle() {
        EXPECT_TRUE(StepUntil([&] { return readyCalls > 0 || UpdateTip::Message(); }));
        EXPECT_EQ(log.TakeErrors("无有效配置，等待下次读取"), readyCalls > 0 ? 0 : 1);
        return readyCalls > 0;
    }

    // Moves on to the next silent refresh and waits for `text` to be logged.
    void RefreshUntil(std::string_view text) {
        // The log keeps earlier lines, so the wait is for one more than before; waiting for mere
        // presence would end at once on the second refresh with the same text. A failed ASSERT
        // leaves this helper only, and the calling test goes on.
        const int before = log.Count(text);
        Step(1, 300.1);
        ASSERT_TRUE(StepUntil([&] { return log.Count(text) > before; }));
    }

    std::vector<std::string> RequestedPaths() {
        std::vector<std::string> paths;
        for (const auto& request : web.Requests()) paths.push_back(request.path);
        return paths;
    }

    // ConfigureGameRequest may raise, and then Send is not reached. Tests that expect a raise here
    // therefore also show that nothing went out.
    WebRequest SendGameRequest(const std::string& url) {
        auto request = WebRequest::Get(url);
        Network::ConfigureGameRequest(request);
        request.Send();
        EXPECT_TRUE(StepUntil([&] { return request.IsDone(); }));
        return request;
    }

    // Bound to a server owned by the base fixture, which is constructed first. It stays usable
    // after web.Stop().
    sandbox::HttpServer& web = servers.Web();
    int readyCalls = 0;
};

// A first start on a full phone: sent to check its network, the player would never free the space.
TEST_F(ProductionNetworkConfigTest, AConfigurationThatCannotBeSavedBlamesTheSpace) {
    // The 1 MiB disk is mounted over the folder of the cache files, so the fetch and the checks
    // pass and only the save fails, at stage=persist.
    const SmallDisk disk(folder / "data", 1 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "only root can mount a small disk";
    log.AllowErrors("stage=persist type=IOException");
    const Json configuration = Revision(3);
    servers.PublishConfiguration(configuration);
    disk.Fill();
    // A configuration that cannot be saved is not put in force, even though it was fetched and
    // valid; the start ends at the prompt.
    EXPECT_FALSE(Start());
    EXPECT_THAT(*UpdateTip::Message(), ::testing::StartsWith("手机存储空间不足"));
    Files::Delete(folder / "data/filler");
    // No Restart in between: once the filler is gone, the same run fetches again and saves.
    EXPECT_TRUE(Retry());
    EXPECT_EQ(Network::SnapshotJson(), configuration.dump());
}

// Space the player could free would not help there.
TEST_F(ProductionNetworkConfigTest, AConfigurationThatCannotBeSavedOnAReadOnlyDiskAsksForTheRightToWrite) {
    const SmallDisk disk(folder / "data", 1 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "only root can mount a small disk";
    log.AllowErrors("stage=persist type=IOException");
    servers.PublishConfiguration(Revision(3));
    disk.MakeReadOnly();
    EXPECT_FALSE(Start());
    EXPECT_THAT(*UpdateTip::Message(), ::testing::StartsWith("手机存储无法写入"));
}

TEST_F(ProductionNetworkConfigTest, FetchedConfigurationIsPublishedAndCarriesAnOfflineStart) {
    const Json configuration = Revision(3);
    servers.PublishConfiguration(configuration);
    // Before a first start the snapshot is empty text while Require raises. After an expiry the
    // snapshot raises too, as the expiry test shows.
    EXPECT_EQ(Network::SnapshotJson(), "");
    EXPECT_RAISES(Network::Require(), InvalidOperationException, NoConfiguration);

    ASSERT_TRUE(Start());
    EXPECT_EQ(Network::SnapshotJson(), configuration.dump());
    EXPECT_EQ(Util::Values().GameApi, "https://192.88.99.1:2300/v1/");
    EXPECT_EQ(Util::Values().Statistics, WebOrigin + "/admin/api/");
    // The whole signed envelope is stored, not just its payload, so the signature can be checked
    // again when the cache is read. The first save goes to slot 0.
    EXPECT_EQ(AsText(Files::Read(CachePath(0))), std::string(ByteOrderMark) + Signed(configuration));
    EXPECT_RAISES(Network::Begin({}), InvalidOperationException, "网络配置启动重复");

    Restart();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Files::Exists(CachePath(1))) << "the same revision is not written again";

    // With the server gone the request ends with status 0, and the start succeeds on revision 3
    // from slot 0.
    web.Stop();
    Restart();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(log.Has("配置请求失败 status=0 networkError=True httpError=False"));
    EXPECT_EQ(Network::Require()->revision, 3);
}

TEST_F(ProductionNetworkConfigTest, TheLogSaysWhichCheckRefusedTheConfigurationServer) {
    // All three certificates use the same key and differ from a good one in a single respect: the
    // end date, the host name, or the missing authority, which leaves the last one signed by
    // itself.
    const auto authority = servers.Keys().Authority();
    const std::string key = servers.Keys().Key("web");
    auto expired = sandbox::CertificateRequest::ForHost(sandbox::WebHost);
    expired.notAfter = Time::UtcNow().UnixSeconds() - 60;
    auto misnamed = sandbox::CertificateRequest::ForHost("elsewhere.test");
    const std::pair<sandbox::Identity, const char*> cases[] = {
        {sandbox::IssueCertificate(expired, key, &authority), "certificate has expired"},
        {sandbox::IssueCertificate(misnamed, key, &authority), "hostname mismatch"},
        {sandbox::IssueCertificate(sandbox::CertificateRequest::ForHost(sandbox::WebHost), key), "self-signed"},
    };
    for (const auto& [identity, cause] : cases) {
        const TlsTestServer server({identity});
        // Only the port behind the host name changes, so the client still asks for the same host
        // and checks the certificate against that name.
        servers.Map(sandbox::WebHost, 443, server.Port());
        Restart();
        EXPECT_FALSE(Start());
        EXPECT_TRUE(log.Has("配置请求失败 status=0 networkError=True httpError=False"));
        EXPECT_TRUE(
            log.Has("配置请求失败原因: host=sandbox.torvane.test SSL peer certificate or SSH remote key was not "
                    "OK: SSL certificate problem: " +
                    std::string(cause)))
            << log.Text();
        // The client breaks off during the handshake, so the server completes none and no HTTP
        // request can follow.
        EXPECT_EQ(server.Handshakes(), 0);
    }
    // Back on the ordinary server the connection succeeds, and the logged reason is now the HTTP
    // status instead of a TLS cause.
    servers.Map(sandbox::WebHost, 443, web.Port());
    web.Inject(ConfigPath, Fault::Status(503));
    Restart();
    EXPECT_FALSE(Start());
    EXPECT_TRUE(log.Has("配置请求失败原因: host=sandbox.torvane.test HTTP error 503"));
}

TEST_F(ProductionNetworkConfigTest, StartWaitsAtThePromptUntilARetryOrTheTimerSucceeds) {
    // Nothing is published yet, so the server answers 404, once for the start and once for the
    // retry.
    EXPECT_FALSE(Start());
    EXPECT_EQ(Loading::Current().title, "正式服配置暂不可用，请点击重试");
    EXPECT_FALSE(Retry());
    EXPECT_EQ(log.Count("status=404 networkError=False httpError=True"), 2);

    servers.PublishConfiguration(Revision(1));
    // The timer runs on while the prompt is up. This step sets off a new fetch without a tap, and
    // its success takes the prompt down.
    Step(1, 300.1);
    EXPECT_EQ(Loading::Current().title, "正在重新获取正式服配置…");
    EXPECT_TRUE(Settle());
    EXPECT_FALSE(UpdateTip::Message());
}

TEST_F(ProductionNetworkConfigTest, WithoutATrustRootNothingIsFetched) {
    // The first record is missing altogether; the second names a URL but no signing key. Both must
    // stop the start before a request is made, as the empty request list confirms.
    for (const auto& [record, message] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, "缺少正式服配置发现入口"},
             {Json{{"configUrls", {WebOrigin + ConfigPath}}}.dump(), "配置签名公钥尚未接入，禁止手机发行"},
         }) {
        Restart();
        Slot<TrustSettings>().bootstrap = record;
        EXPECT_FALSE(Start());
        EXPECT_EQ(log.TakeErrors("[NewProduction] " + message), 1);
    }
    EXPECT_TRUE(web.Requests().empty());
}

TEST_F(ProductionNetworkConfigTest, CandidatesAreTriedInOrderUntilTheFirstThatPasses) {
    // URLs from the cached configuration are tried before those of the bootstrap record, so the
    // three faulty ones come first.
    Cache(0, Revision(1, {{"configUrls", {WebOrigin + "/silent", WebOrigin + "/moved", WebOrigin + "/long"}}}));
    Json record = ParseJson(*Slot<TrustSettings>().bootstrap);
    // The plain http address is passed over without a request, and "/unused" is not reached
    // because the candidate before it passes. Only configUrls is replaced, so the trusted key in
    // the record stays.
    record["configUrls"] = {"http://" + sandbox::WebHost + ConfigPath, WebOrigin + ConfigPath, WebOrigin + "/unused"};
    Slot<TrustSettings>().bootstrap = record.dump();
    servers.PublishConfiguration(Revision(2));
    std::string tooLong = Signed(Revision(9));
    // One byte over the cap, and otherwise validly signed. As revision 9 it would beat revision 2
    // if the length were not checked.
    tooLong.resize(Network::MaxBytes + 1, ' ');
    web.Inject("/silent", Fault::Hang());
    web.Inject("/moved", Fault::Redirect(ConfigPath));
    web.Inject("/long", Fault::Answer(sandbox::Response::Text(tooLong)));

    Network::Begin([this] { ++readyCalls; });
    // Waits until the hanging request has arrived, so that the steps below count from a request
    // already under way.
    ASSERT_TRUE(StepUntil([&] { return !web.Requests().empty(); }));
    Step(1, 7.9);
    EXPECT_EQ(readyCalls, 0) << "a valid cache does not skip the fetch";
    // 7.9 and 0.2 add up to 8.1 seconds, by which time the hanging candidate has been given up and
    // the next ones can be tried.
    Step(1, 0.2);
    ASSERT_TRUE(Settle());
    // ConfigPath appears once, at the end. Had the redirect from "/moved" been followed, it would
    // also stand right after it.
    EXPECT_THAT(RequestedPaths(), testing::ElementsAre("/silent", "/moved", "/long", ConfigPath));
    EXPECT_EQ(Network::Require()->revision, 2);
}

TEST_F(ProductionNetworkConfigTest, RefusedRefreshKeepsWhatIsCurrentAndWhatIsCached) {
    const Json current = Revision(5);
    servers.PublishConfiguration(current);
    ASSERT_TRUE(Start());

    // Carries the trusted key's id but signs with another key, so it gets past the lookup by id
    // and must fail at the signature itself.
    const sandbox::SigningKey forger{servers.ConfigKey().id, servers.ResourceKey().keyPem};
    // Still valid when it is built, but the refresh comes some 300 seconds later, when it has
    // expired.
    const Json expiring = Revision(6, {{"expiresAt", Network::Now() + 1}});
    // Beside each refusal, what exactly was wrong: the key, or the numbers.
    const std::string why = "配置拒绝原因: stage=";
    // The rows follow the order of the checks: key id, signature, payload syntax, then dates,
    // revision and addresses. Revision 4 is a rollback from 5, and the altered revision 5 is a
    // conflict, because one revision may have only one content.
    for (const auto& [wire, refusal, reason] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {Revision(6).dump(), "未知签名密钥", why + R"(signature keyId="" trusted=["sandbox-config"])"},
             {servers.ResourceKey().Sign(Revision(6).dump()), "未知签名密钥",
              why + R"(signature keyId="sandbox-resources" trusted=["sandbox-config"])"},
             {forger.Sign(Revision(6).dump()), "stage=signature type=InvalidDataException",
              why + R"(signature keyId="sandbox-config")"},
             {servers.ConfigKey().Sign("{"), "stage=payload type=FormatException", ""},
             {Signed(expiring), "配置有效期错误",
              fmt::format("{}payload issuedAt={} expiresAt={} now=", why, expiring["issuedAt"].get<int64_t>(),
                          expiring["expiresAt"].get<int64_t>())},
             {Signed(Revision(4)), "配置回退或同版本内容冲突", why + "payload revision=4 current=5"},
             {Signed(Revision(5, {{"downloadPage", "https://a.test/"}})), "配置回退或同版本内容冲突",
              why + "payload revision=5 current=5"},
             {Signed(Revision(6, {{"resourceRoot", "https://a.test/r"}})), "基础路径须有斜杠且不得有查询参数",
              why + R"(payload resourceRoot="https://a.test/r")"},
         }) {
        const int reasons = log.Count(why);
        // Written straight to the web root, since PublishConfiguration takes a configuration and
        // could not serve these broken envelopes.
        Files::Replace(servers.WebRoot() + ConfigPath, wire);
        RefreshUntil("配置拒绝，保留上次版本");
        EXPECT_EQ(log.TakeErrors(refusal), 1) << refusal;
        EXPECT_EQ(log.Count(why) - reasons, reason.empty() ? 0 : 1) << refusal;
        if (!reason.empty()) EXPECT_TRUE(log.Has(reason)) << log.Text();
        EXPECT_EQ(Network::SnapshotJson(), current.dump());
        // Slot 0 holds revision 5, so an accepted update would have gone to slot 1.
        EXPECT_FALSE(Files::Exists(CachePath(1)));
    }

    // A folder with something in it stands where the file of slot 1 belongs, so the save fails.
    // Revision 5 must stay in force, as saving comes before publishing.
    Files::CreateFolder(CachePath(1) + "/in-the-way");
    servers.PublishConfiguration(Revision(6));
    RefreshUntil("stage=persist");
    EXPECT_EQ(log.TakeErrors("stage=persist type=IOException"), 1);
    EXPECT_EQ(Network::Require()->revision, 5);
}

TEST_F(ProductionNetworkConfigTest, ExpiryAfterTheStartFailsSilentlyUntilANewerRevisionArrives) {
    servers.PublishConfiguration(Revision(1, {{"expiresAt", Network::Now() + 100}}));
    // The count goes up before the throw, so Settle still sees a ready start. The exception is
    // logged, and the action is not run again when later revisions arrive.
    Network::Begin([this] {
        ++readyCalls;
        throw IOException("The start failed");
    });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(log.TakeErrors("The start failed"), 1);
    // Answers one refresh with 503. That refresh falls 300 seconds on, past the expiry at 100, so
    // there is neither a valid configuration nor a new one.
    web.Inject(ConfigPath, Fault::Status(503), 1);
    RefreshUntil("status=503");
    EXPECT_RAISES(Network::SnapshotJson(), InvalidOperationException, NoConfiguration);
    EXPECT_RAISES(SendGameRequest(WebOrigin), InvalidOperationException, NoConfiguration);
    EXPECT_FALSE(UpdateTip::Message());

    for (const int revision : {2, 3}) {
        const Json next = Revision(revision);
        servers.PublishConfiguration(next);
        RefreshUntil(fmt::format("network revision={}", revision));
        // Saves alternate between the slots: revision 1 went to slot 0, revision 2 goes to (2 + 1)
        // % 2 = 1 and revision 3 to (3 + 1) % 2 = 0.
        EXPECT_EQ(Cached((revision + 1) % 2), Signed(next));
    }
    EXPECT_EQ(Network::Require()->revision, 3);
    EXPECT_EQ(readyCalls, 1);
}

TEST_F(ProductionNetworkConfigTest, CachedRevisionThatIsNotInForceStillBarsARollback) {
    const int64_t now = Network::Now();
    // Slot 1 holds a properly signed revision 6 that has just expired in the first round and is
    // issued 301 seconds in the future in the second.
    for (const Json& times : {Json{{"issuedAt", now - 9}, {"expiresAt", now}}, Json{{"issuedAt", now + 301}}}) {
        Restart();
        Cache(0, Revision(5));
        Cache(1, Revision(6, times));
        servers.PublishConfiguration(Revision(5));
        // Revision 5 is valid both in slot 0 and on the server, yet the start fails: the highest
        // signed revision in the cache sets the floor, whether or not its dates put it in force.
        EXPECT_FALSE(Start());
        EXPECT_EQ(log.TakeErrors("低于已签名缓存的版本"), 1);

        servers.PublishConfiguration(Revision(7));
        EXPECT_TRUE(Retry());
        // Overwrites the slot with the lower revision, 5, so revision 6 remains on disk as the
        // floor if the write goes wrong.
        EXPECT_EQ(Cached(0), Signed(Revision(7)));
    }
}

TEST_F(ProductionNetworkConfigTest, PaddingAnEnvelopeUpToTheCapDoesNotEraseItsRevision) {
    std::string padded = Signed(Revision(6));
    // Exactly MaxBytes is still accepted. Saved with its padding and a byte order mark, the file
    // would be larger than the cap, and revision 6 must be readable from the cache all the same.
    padded.resize(Network::MaxBytes, ' ');
    web.Inject(ConfigPath, Fault::Answer(sandbox::Response::Text(padded)), 1);
    ASSERT_TRUE(Start());

    servers.PublishConfiguration(Revision(5));
    Restart();
    // The start succeeds on the cached revision 6, and the server's revision 5 is logged as a
    // rollback.
    ASSERT_TRUE(Start());
    EXPECT_EQ(Network::Require()->revision, 6);
    EXPECT_EQ(log.TakeErrors("配置回退或同版本内容冲突"), 1);
}

TEST_F(ProductionNetworkConfigTest, TwoTextsOfOneRevisionInTheCacheDemandAHigherOne) {
    Cache(0, Revision(7));
    Cache(1, Revision(7, {{"downloadPage", "https://a.test/"}}));
    servers.PublishConfiguration(Revision(7));
    // With two signed texts for revision 7 neither can be preferred, so even the server's own
    // revision 7 is refused and only 8 or higher will do.
    EXPECT_FALSE(Start());
    EXPECT_EQ(log.TakeErrors("签名缓存同版本冲突，必须发布更高版本"), 1);
    EXPECT_EQ(log.TakeErrors("低于已签名缓存的版本"), 1);

    servers.PublishConfiguration(Revision(8));
    EXPECT_TRUE(Retry());
    EXPECT_EQ(Cached(1), Signed(Revision(8)));
}

TEST_F(ProductionNetworkConfigTest, DamagedCacheFileIsPassedOverForTheOther) {
    std::string oversized = Signed(Revision(9));
    oversized.resize(Network::MaxBytes + 1, ' ');
    Cache(1, Revision(2));
    // Too long, signed by a key that is not trusted here, and cut short. The first two claim
    // revision 9, which must neither be used nor count as a floor.
    for (const std::string& damaged :
         {oversized, servers.ResourceKey().Sign(Revision(9).dump()), std::string("{\"k")}) {
        Restart();
        Files::Replace(CachePath(0), damaged);
        // Nothing is published, so these starts rest on the cache alone and must find revision 2
        // in slot 1.
        ASSERT_TRUE(Start());
        EXPECT_EQ(Network::Require()->revision, 2);
    }
    // The log carries over from one restart to the next, so the three rounds add up to 3.
    EXPECT_EQ(log.Count("缓存未采用: InvalidDataException"), 3);
    EXPECT_TRUE(log.Has(R"(缓存未采用原因: slot=0 keyId="sandbox-resources" trusted=["sandbox-config"])"));
}

TEST_F(ProductionNetworkConfigTest, LoginServerIsJudgedByThePinsAndNeverRedirects) {
    const std::string login = "https://192.88.99.1:2300/v1/login";
    // Routes and faults match by the start of the path: "/v1/" also answers "/v1/login".
    servers.Login().Route("GET", "/v1/", [](const auto&) { return sandbox::Response::Text("welcome"); });
    servers.MakeCurrent(Revision(1));
    EXPECT_EQ(SendGameRequest(login).Text(), "welcome");
    servers.Login().Inject("/v1/", Fault::Redirect("/v1/other"), 1);
    // The 302 itself comes back as the answer, not followed.
    EXPECT_EQ(SendGameRequest(login).ResponseCode(), 302);
    web.Inject("/moved", Fault::Redirect(ConfigPath));
    EXPECT_TRUE(SendGameRequest(WebOrigin + "/moved").Succeeded()) << "other servers keep the ordinary rules";

    // The patch replaces the whole pin list, so the server's real key is no longer in it although
    // its certificate has not changed.
    servers.MakeCurrent(Revision(2, {{"gameTlsSpkiSha256", {std::string(64, '0')}}}));
    EXPECT_TRUE(SendGameRequest(login).IsNetworkError());
    // The first answer and the redirect make two; the request with the wrong pin broke off before
    // any HTTP was sent.
    EXPECT_EQ(servers.Login().Requests().size(), 2u);
}

// A redirect, or another spelling of its address, must not bring a request to the login server on the ordinary rules.
TEST_F(ProductionNetworkConfigTest, WhicheverHopReachesTheLoginServerIsJudgedAsARequestToIt) {
    servers.Login().Route("GET", "/v1/", [](const auto&) { return sandbox::Response::Text("welcome"); });
    servers.MakeCurrent();
    // The host is spelled with a trailing dot, which must still be recognised as the login server
    // when the redirect arrives there.
    web.Inject("/hop", Fault::Redirect("https://192.88.99.1.:2300/v1/login"));
    EXPECT_EQ(SendGameRequest(WebOrigin + "/hop").Text(), "welcome") << "only its pins make it trusted";

    servers.Login().Inject("/v1/", Fault::Redirect(WebOrigin + "/elsewhere"));
    // The request by way of "/hop" has already followed one redirect under the ordinary rules.
    // Once it reaches the login server it may go no further, just like the direct one.
    for (const std::string& url : {WebOrigin + "/hop", std::string("https://192.88.99.1:2300/v1/login")}) {
        const WebRequest onward = SendGameRequest(url);
        EXPECT_EQ(onward.Error(), "Redirect limit exceeded") << url;
        EXPECT_EQ(onward.ResponseCode(), 302) << url;
    }
    EXPECT_TRUE(web.Requests("/elsewhere").empty());
}

TEST_F(ProductionNetworkConfigTest, AnImpostorAtTheLoginAddressIsRefusedHoweverARequestComesToIt) {
    const sandbox::Identity authority = sandbox::IssueCertificate({.commonName = "Another root",
                                                                   .basicConstraints = "critical,CA:TRUE",
                                                                   .keyUsage = "critical,keyCertSign",
                                                                   .extendedKeyUsage = ""},
                                                                  servers.Keys().Key("another authority"));
    sandbox::HttpServer impostor(sandbox::IssueCertificate(sandbox::CertificateRequest::ForHost(sandbox::GameHost),
                                                           servers.Keys().Key("impostor"), &authority));
    impostor.Route("GET", "/", [](const auto&) { return sandbox::Response::Text("impostor"); });
    servers.Map(sandbox::GameHost, sandbox::LoginPort, impostor.Port());
    servers.Attach();
    // Adds the impostor's root to the trusted ones. Its certificate then passes the ordinary
    // checks for this address, which leaves the pins as the only thing that can refuse it.
    Slot<NetworkSettings>().caFile =
        folder.Write("roots.pem", Files::ReadText(servers.CaFile()) + authority.certificatePem);
    servers.MakeCurrent();

    // Sent without ConfigureGameRequest, as a control: it must reach the impostor, or the refusals
    // below would prove nothing.
    auto plain = WebRequest::Get("https://192.88.99.1:2300/v1/");
    plain.Send();
    ASSERT_TRUE(StepUntil([&] { return plain.IsDone(); }));
    ASSERT_EQ(plain.Text(), "impostor") << "the phone trusts its authority";
    impostor.ClearRequests();

    web.Inject("/hop", Fault::Redirect("https://192.88.99.1:2300/v1/login"));
    // The same address written plainly, with a trailing dot, as an IPv4-mapped IPv6 address, in
    // full-width characters and with ideographic full stops, and finally reached by a redirect.
    for (const std::string& url :
         {"https://192.88.99.1:2300/v1/login"s, "https://192.88.99.1.:2300/v1/login"s,
          "https://[::ffff:192.88.99.1]:2300/v1/login"s, "https://１９２．８８．９９．１:2300/v1/login"s,
          "https://192。88。99。1:2300/v1/login"s, WebOrigin + "/hop"}) {
        const WebRequest request = SendGameRequest(url);
        EXPECT_TRUE(request.IsNetworkError()) << url << " " << request.Text();
        // "/hop" starts at another server, so that request keeps its redirect allowance and is
        // judged on arrival.
        if (!url.ends_with("/hop")) EXPECT_EQ(request.RedirectLimit(), 0) << url;
    }
    EXPECT_TRUE(impostor.Requests().empty());
}

TEST_F(ProductionNetworkConfigTest, PlainHttpReachesTheLegacyEntryAndNothingElse) {
    const std::string entry = "http://192.88.99.1:2300/v1/login";
    const char* refusal = "HTTP 请求不属于签名配置的兼容游戏入口";
    servers.MakeCurrent();
    EXPECT_RAISES(SendGameRequest(entry), InvalidOperationException, refusal);

    servers.MakeCurrent(sandbox::Transport::Legacy);
    EXPECT_EQ(SendGameRequest(entry).RedirectLimit(), 0);
    // A trailing dot in the host and harmless escapes such as %20 and %3F are accepted.
    EXPECT_EQ(SendGameRequest("http://192.88.99.1.:2300/v1/a%20b%3F").RedirectLimit(), 0);
    EXPECT_EQ(servers.Login().Requests().size(), 2u);
    // Each address departs from the signed entry in port, host, path, user info or fragment, or
    // climbs out of /v1/ by dot segments, written plainly, percent-encoded in either case, or with
    // a backslash.
    for (const char* url : {"http://192.88.99.1:2301/v1/", "HTTP://192.88.99.2:2300/v1/", "http://192.88.99.1:2300/v2/",
                            "http://192.88.99.1:2300/v1/../admin", "http://u@192.88.99.1:2300/v1/",
                            "http://192.88.99.1:2300/v1/#f", "http://192.88.99.1:2300/v1/%2e%2e/admin",
                            "http://192.88.99.1:2300/v1/%2E%2E/admin", "http://192.88.99.1:2300/v1/..%2fadmin",
                            "http://192.88.99.1:2300/v1/..%5Cadmin", "http://192.88.99.1:2300/v1/..\\admin"}) {
        EXPECT_RAISES(SendGameRequest(url), InvalidOperationException, refusal) << url;
    }
    // The entry is allowed when asked for directly, but not as the target of a redirect from
    // https; the login server's count stays at 2.
    web.Inject("/moved", Fault::Redirect(entry));
    EXPECT_EQ(SendGameRequest(WebOrigin + "/moved").Error(), "Insecure redirect refused");
    EXPECT_EQ(servers.Login().Requests().size(), 2u);
    // Without a scheme the text fails as a malformed address, before the entry rule is applied.
    EXPECT_THROW(SendGameRequest("192.88.99.1:2300/admin"), FormatException);
}

}  // namespace
}  // namespace torvane
