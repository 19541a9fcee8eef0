// The rules that decide what is trusted, apart from any fetching.
#include <fmt/format.h>
#include <openssl/x509_vfy.h>

#include <optional>

#include "base/json.h"
#include "config/address_rules.h"
#include "config/gateway_certificate.h"
#include "config/trust_settings.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {
namespace {

using Network = ProductionNetworkConfig;
using sandbox::CertificateRequest;

// Gives the tests a sandbox whose `servers` build configurations, signing keys and certificates,
// so a test starts from sound material and damages one part of it.
class TrustRulesTest : public SandboxTest {
protected:
    // The message with which a sound configuration is refused once `patch` is merged into it; "" when it is not.
    std::string Refusal(const Json& patch, sandbox::Transport transport = sandbox::Transport::Pinned) {
        // merge_patch follows the JSON merge rules: an object is merged member by member, an array
        // is replaced whole, and a null removes the member. A patch of {"revision": null}
        // therefore tests an absent revision.
        Json configuration = servers.Configuration(Now, transport);
        configuration.merge_patch(patch);
        try {
            // Only InvalidDataException becomes a text. A FormatException from either call passes
            // through to the test, which is how a value of the wrong type is told apart from a
            // value that breaks a rule.
            Network::Validate(Network::Config::Parse(configuration.dump()), Now);
            return "";
        } catch (const InvalidDataException& error) {
            return error.what();
        }
    }

    // One fixed moment goes both into the configuration and to the validator, so limits such as
    // Now + 300 against Now + 301 are exact to the second and do not depend on the machine's
    // clock.
    static constexpr int64_t Now = 2'000'000'000;
};

TEST_F(TrustRulesTest, OnlyAnEnvelopeSignedByAListedKeyGivesItsPayload) {
    const auto signer = servers.ConfigKey();
    const auto key = TrustedKey(signer);
    const std::string wire = signer.Sign("配置");
    const auto edited = [&](const char* member, const Json& value) {
        Json envelope = ParseJson(wire);
        envelope[member] = value;
        return envelope.dump();
    };
    // The rival carries another key's modulus under the same id. Looking up by id alone cannot
    // tell the two apart, so their order in the list decides which one checks the signature.
    auto rival = TrustedKey(servers.ResourceKey());
    rival.id = key.id;
    const sandbox::SigningKey weakSigner{key.id, servers.Keys().Key("weak", 1024)};
    // A 1024-bit modulus is 128 bytes. With 129 zero bytes in front it is 257 bytes long, more
    // than a 2048-bit modulus fills, so measuring its length would let it pass; strength has to be
    // counted from the first significant bit. 129 is divisible by 3, so the Base64 of the zeros
    // ends without "=" and the two texts can be joined.
    auto padded = TrustedKey(weakSigner);
    padded.modulus = ToBase64(Bytes(129, 0)) + padded.modulus;

    // The first listed key with the right id is the one used: {key, rival} verifies here, while
    // {rival, key} fails in the table below. The size limit is inclusive, so wire.size() passes
    // and one byte less is refused.
    EXPECT_EQ(Network::VerifyPayload(wire, std::vector{key, rival}, wire.size()), "配置");
    EXPECT_RAISES(Network::VerifyPayload(wire, std::vector{key}, wire.size() - 1), InvalidDataException, "大小");
    // A genuine signature is not enough: the byte FF is never valid UTF-8, so the payload fails as
    // a format error. The "*" in the next case lies outside the Base64 alphabet and fails the same
    // way, not as a bad signature.
    EXPECT_THROW(Network::Verify(signer.Sign("\xFF"), {.keys = {key}}), FormatException);
    EXPECT_THROW(Network::Verify(edited("payload", "*"), {.keys = {key}}), FormatException);

    // Each row reaches one refusal. Nine copies of a good key are refused for their number, just
    // as an empty list is. The 100,000 open brackets must end in the ordinary text for an
    // unreadable envelope and not exhaust the stack. An empty id stays unknown even when a key
    // with an empty id is listed. A null signature counts as a failed verification, not as a
    // format error.
    const std::tuple<std::string, std::vector<Network::Key>, const char*> refused[] = {
        {"", {key}, "签名文件大小或信任根错误"},
        {wire, {}, "签名文件大小或信任根错误"},
        {wire, std::vector(9, key), "签名文件大小或信任根错误"},
        {"null", {key}, "签名配置对象为空"},
        {"<html>", {key}, "签名配置对象为空"},
        {std::string(100'000, '['), {key}, "签名配置对象为空"},
        {edited("keyId", "SANDBOX-CONFIG"), {key}, "未知签名密钥"},
        {edited("keyId", ""), {{"", key.modulus, key.exponent}}, "未知签名密钥"},
        {weakSigner.Sign("x"), {TrustedKey(weakSigner)}, "签名密钥强度不足"},
        {weakSigner.Sign("x"), {padded}, "签名密钥强度不足"},
        {edited("payload", "e30="), {key}, "配置验签失败"},
        {edited("signature", nullptr), {key}, "配置验签失败"},
        {wire, {rival, key}, "配置验签失败"},
    };
    for (const auto& [text, keys, message] : refused) {
        // The limit of 4 MiB is far above every row, so only the empty text is refused for its
        // size. The failure message is cut to 60 characters because of the row of brackets.
        EXPECT_RAISES(Network::VerifyPayload(text, keys, 4 << 20), InvalidDataException, message) << text.substr(0, 60);
    }
}

// A patch spoils a configuration that would otherwise pass, so the text that comes back belongs to
// the rule under test. An empty text means the configuration was accepted.
TEST_F(TrustRulesTest, EachBrokenFieldIsRefusedWithItsOwnText) {
    // The list has to be in place before the table runs. It holds the host in lower case while the
    // row uses OLD.test, so the case of a host must not matter.
    Slot<TrustSettings>().retiredHosts = {"old.test"};
    const std::string pin(64, 'a');
    const auto pins = [](std::vector<std::string> list) { return Json{{"gameTlsSpkiSha256", list}}; };
    // The numbers sit on the limits. issuedAt may lie 300 seconds ahead but not 301, and expiresAt
    // equal to Now is already too late. 9007199254740991 is 2^53 - 1, the last integer before
    // doubles lose exactness. A schemaVersion of 2^32 + 1 would turn into 1 if narrowed to 32
    // bits, and subtracting from INT64_MIN could overflow. The long address has 15 + 2034 = 2049
    // characters. Login and gateway must share one host and keep their exact ports and paths.
    const std::pair<Json, const char*> cases[] = {
        {{{"issuedAt", Now + 300}, {"revision", 9007199254740991}}, ""},
        {pins({pin, std::string(64, '0')}), ""},
        {{{"environment", "torvane-test"}}, "环境或版本错误"},
        {{{"schemaVersion", (int64_t{1} << 32) + 1}}, "环境或版本错误"},
        {{{"revision", nullptr}}, "环境或版本错误"},
        {{{"revision", 9007199254740992}}, "环境或版本错误"},
        {{{"issuedAt", Now + 301}}, "配置有效期错误"},
        {{{"issuedAt", INT64_MIN}}, "配置有效期错误"},
        {{{"issuedAt", Now - 5}, {"expiresAt", Now}}, "配置有效期错误"},
        {{{"issuedAt", Now + 9}, {"expiresAt", Now + 9}}, "配置有效期错误"},
        {{{"gameTransport", nullptr}}, "缺少或未知游戏传输模式"},
        {{{"gameTransport", "legacy-ip"}}, "游戏传输模式与证书信任不匹配"},
        {pins({}), "游戏传输模式与证书信任不匹配"},
        {pins({"a", "b", "c"}), "游戏传输模式与证书信任不匹配"},
        {{{"loginBase", "http://192.88.99.1:2300/v1/"}}, "非法配置地址"},
        {{{"loginBase", "https://192.88.99.1/v1/"}}, "2300/2000须成对配置"},
        {{{"loginBase", "https://192.88.99.1:2300/v1/?a"}}, "2300/2000须成对配置"},
        {{{"gateway", "wss://192.88.99.2:2000/game"}}, "2300/2000须成对配置"},
        {{{"gateway", "wss://192.88.99.1:2000/game/"}}, "2300/2000须成对配置"},
        {{{"gateway", "wss://192.88.99.1:2001/game"}}, "2300/2000须成对配置"},
        {{{"gateway", "wss://192.88.99.1:2000/game?x"}}, "2300/2000须成对配置"},
        {{{"loginBase", "https://192.88.99.1:2300/v1/x"}}, "2300/2000须成对配置"},
        {{{"loginBase", "https://192.88.99.1:2300/v2/"}}, "2300/2000须成对配置"},
        {{{"loginBase", "https://10.0.0.5:2300/v1/"}, {"gateway", "wss://10.0.0.5:2000/game"}},
         "游戏地址必须使用公共 IPv4"},
        {pins({pin, pin}), "游戏证书公钥摘要错误"},
        {pins({pin + "a"}), "游戏证书公钥摘要错误"},
        {pins({std::string(64, 'A')}), "游戏证书公钥摘要格式错误"},
        {{{"resourceRoot", "https://a.test/r"}}, "基础路径须有斜杠且不得有查询参数"},
        {{{"adminBase", "https://a.test/?q"}}, "基础路径须有斜杠且不得有查询参数"},
        {{{"fileDownloadBase", "https://OLD.test/"}}, "禁止旧环境地址"},
        {{{"fileUploadUrl", "https://user@a.test/"}}, "非法配置地址"},
        {{{"downloadPage", "https://a.test/#top"}}, "非法配置地址"},
        {{{"legacyConfigUrl", "https://a.test/" + std::string(2034, 'x')}}, "非法配置地址"},
        {{{"configUrls", std::vector<std::string>(4, "https://a.test/")}}, "配置发现入口数量错误"},
        {{{"configUrls", {"https://a.test/", "http://a.test/"}}}, "非法配置地址"},
    };
    // Comparing the whole text also fixes the order of the checks. The pins "a", "b", "c" are
    // malformed too, yet the row expects the mismatch text, so the number of pins is judged before
    // their form.
    for (const auto& [patch, message] : cases) EXPECT_EQ(Refusal(patch), message) << patch;

    EXPECT_EQ(Refusal(Json::object(), sandbox::Transport::Legacy), "");
    // The null removes the list of pins. The legacy transport was accepted with its list in place
    // a line earlier, so there too the member has to be present.
    EXPECT_EQ(Refusal({{"gameTlsSpkiSha256", nullptr}}, sandbox::Transport::Legacy), "游戏传输模式与证书信任不匹配");
    // A number written as a string is not converted; it is a format error, which Refusal lets
    // through.
    EXPECT_THROW(Refusal({{"revision", "7"}}), FormatException);
}

TEST(AddressRulesTest, PublicAddressesEndWhereTheReservedBlocksBegin) {
    for (const char* host : {"1.0.0.0", "100.63.255.255", "100.128.0.0", "172.15.0.1", "172.32.0.0", "192.0.1.1",
                             "198.17.0.1", "198.20.0.0", "203.0.114.1", "223.255.255.255"}) {
        EXPECT_TRUE(AddressRules::IsPublicGameIp(host)) << host;
    }
    for (const char* host :
         {"0.1.2.3", "100.127.0.1", "127.0.0.1", "169.254.1.1", "172.31.0.1", "192.0.0.9", "192.0.2.9", "192.168.9.9",
          "198.19.0.1", "198.51.100.1", "203.0.113.1", "224.0.0.0", "255.255.255.255", "[2606::1]", "game.test"}) {
        EXPECT_FALSE(AddressRules::IsPublicGameIp(host)) << host;
    }
}

TEST_F(TrustRulesTest, PinAloneDoesNotMakeACertificateAcceptable) {
    const Url gateway = *Url::Parse("wss://192.88.99.1:2000/game");
    const std::string key = servers.GameIdentity().keyPem;
    // The pin is computed from the very certificate under test, so it matches in every call. A
    // refusal can then only come from one of the other rules.
    const auto accepts = [](const Url& endpoint, const CertificateRequest& request, const std::string& keyPem) {
        const auto identity = sandbox::IssueCertificate(request, keyPem);
        return GatewayCertificate::ValidatePinned(endpoint, identity.Der(), std::vector{identity.Pin()});
    };
    const auto sound = CertificateRequest::ForHost(gateway.host);
    EXPECT_TRUE(accepts(gateway, sound, key));
    // The host stands in brackets in the address but without them in the certificate request, so
    // the comparison has to work on the address itself.
    EXPECT_TRUE(accepts(*Url::Parse("https://[2606::1]/"), CertificateRequest::ForHost("2606::1"), key));
    // Key size has a floor and a ceiling: 1024 and 8256 bits are both refused, and an
    // elliptic-curve key is refused whatever its size. The ws address has no TLS to pin, and a
    // host name is refused even though the certificate names it.
    EXPECT_FALSE(accepts(gateway, sound, servers.Keys().Key("weak", 1024)));
    EXPECT_FALSE(accepts(gateway, sound, servers.Keys().Key("oversized", 8256)));
    EXPECT_FALSE(accepts(gateway, sound, sandbox::GenerateEcKey()));
    EXPECT_FALSE(accepts(*Url::Parse("ws://192.88.99.1/"), sound, key));
    EXPECT_FALSE(accepts(*Url::Parse("wss://game.test/"), CertificateRequest::ForHost("game.test"), key));

    // Each row spoils one extension of a sound request through a pointer to member. The last one
    // puts the address into a DNS entry, which does not count as naming an IP address.
    for (const auto& [field, value] : std::vector<std::pair<std::string CertificateRequest::*, std::string>>{
             {&CertificateRequest::basicConstraints, ""},
             {&CertificateRequest::basicConstraints, "CA:TRUE"},
             {&CertificateRequest::keyUsage, ""},
             {&CertificateRequest::keyUsage, "keyEncipherment"},
             {&CertificateRequest::extendedKeyUsage, ""},
             {&CertificateRequest::extendedKeyUsage, "clientAuth"},
             {&CertificateRequest::subjectAltName, ""},
             {&CertificateRequest::subjectAltName, "IP:192.88.99.2"},
             {&CertificateRequest::subjectAltName, "DNS:192.88.99.1"},
         }) {
        // A fresh copy for each row keeps one row's damage out of the next.
        auto request = sound;
        request.*field = value;
        EXPECT_FALSE(accepts(gateway, request, key)) << value;
    }

    // ValidatePinned takes no time argument, so these dates are built around the real clock and
    // not around the fixture's fixed Now.
    const int64_t now = Network::Now();
    // Offsets in seconds from now: the first second of the period counts as valid, the moment of
    // notAfter no longer does, and a period that begins a second later has not started.
    for (const auto& [from, until, current] :
         {std::tuple(0, 1, true), std::tuple(-9, 0, false), std::tuple(1, 9, false)}) {
        auto request = sound;
        request.notBefore = now + from;
        request.notAfter = now + until;
        EXPECT_EQ(accepts(gateway, request, key), current) << from << " to " << until;
    }
}

TEST_F(TrustRulesTest, PinsOverruleTheChainAndTheChainDecidesWithoutThem) {
    const Url gateway = *Url::Parse("wss://192.88.99.1:2000/game");
    const Bytes der = servers.GameIdentity().Der();
    const std::string pin = servers.GameIdentity().Pin();
    const std::string other(64, '0');
    // A chain holds its certificates and a verification status. The status is 0 when left out,
    // which means verified; the other chain has the same certificate with a failing status.
    const CertificateChain trusted{{der}};
    const CertificateChain untrusted{{der}, 18};
    const auto accepts = [&](const CertificateChain& chain, std::vector<std::string> pins) {
        return GatewayCertificate::Validate(gateway, der, chain, pins);
    };
    // One matching pin is enough, in whatever place it stands, and it outweighs a failed chain. A
    // verified chain does not make up for a wrong pin, and a list of three is refused although its
    // first entry matches.
    EXPECT_TRUE(accepts(untrusted, {other, pin}));
    EXPECT_FALSE(accepts(trusted, {other}));
    EXPECT_FALSE(accepts(trusted, {pin, other, other}));
    // With no pins the chain decides. An empty chain proves nothing even with status 0, and a
    // chain that opens with the authority instead of the presented certificate is refused.
    EXPECT_TRUE(accepts(trusted, {}));
    EXPECT_FALSE(accepts(untrusted, {}));
    EXPECT_FALSE(accepts({}, {}));
    EXPECT_FALSE(accepts({{servers.Keys().Authority().Der(), der}}, {}));
    EXPECT_FALSE(GatewayCertificate::Validate(*Url::Parse("wss://192.88.99.2/"), der, trusted));

    // Without its last byte the certificate no longer fills the length its DER header announces.
    // The pinned check answers false, while the check by chain throws, so callers of Validate must
    // expect an exception as well as a false.
    const Bytes cut(der.begin(), der.end() - 1);
    EXPECT_FALSE(GatewayCertificate::ValidatePinned(gateway, cut, std::vector{pin}));
    EXPECT_THROW(GatewayCertificate::Validate(gateway, cut, {{cut}}), CryptographicException);
}

TEST_F(TrustRulesTest, ARefusalSaysWhichCheckFailed) {
    const Url gateway = *Url::Parse("wss://192.88.99.1:2000/game");
    const auto& sound = servers.GameIdentity();
    auto lapsed = CertificateRequest::ForHost(gateway.host);
    lapsed.notAfter = Network::Now() - 9;
    const auto expired = sandbox::IssueCertificate(lapsed, sound.keyPem);
    const auto elsewhere = sandbox::IssueCertificate(CertificateRequest::ForHost("192.88.99.2"), sound.keyPem);
    const std::string misnamed = "name mismatch: the subjectAltName does not name 192.88.99.1";
    const std::string other(64, '0');
    // No status stands for no chain at all and an empty pin for no pins, so each row leaves
    // exactly one source of trust. The wrong name appears under both: neither a matching pin nor a
    // verified chain excuses it.
    const std::tuple<const sandbox::Identity*, std::optional<int>, std::string, std::string> cases[] = {
        {&sound, std::nullopt, sound.Pin(), ""},
        {&sound, std::nullopt, other, "the pin differs"},
        {&expired, std::nullopt, expired.Pin(), "expired or not yet valid"},
        {&elsewhere, std::nullopt, elsewhere.Pin(), misnamed},
        {&sound, 0, "", ""},
        {&sound, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, "", "untrusted: self-signed certificate"},
        {&elsewhere, 0, "", misnamed},
    };
    for (const auto& [identity, chainStatus, pin, refusal] : cases) {
        const Bytes der = identity->Der();
        const CertificateChain chain{chainStatus ? std::vector<Bytes>{der} : std::vector<Bytes>{},
                                     chainStatus.value_or(0)};
        const auto pins = pin.empty() ? std::vector<std::string>() : std::vector{pin};
        EXPECT_EQ(GatewayCertificate::Refusal(gateway, der, chain, pins), refusal) << refusal;
        // Both functions have to agree: an empty refusal means the certificate is accepted, and
        // any text means it is not.
        EXPECT_EQ(GatewayCertificate::Validate(gateway, der, chain, pins), refusal.empty()) << refusal;
    }
}

TEST(SubjectAltNameTest, WildcardCoversOneLabelAndAMalformedListNothing) {
    using GatewayCertificate::Der;
    // Der wraps the entries in a SEQUENCE (tag 0x30), the outer form of a subjectAltName. Inside
    // it 0x82 marks a DNS name and 0x87 an IP address.
    const auto matches = [](const std::string& host, const Bytes& names) {
        return GatewayCertificate::MatchesSubjectAltName(*Url::Parse("wss://" + host), Der(0x30, names));
    };
    // Letter case is ignored, the star stands for exactly one label, and "*.test" covers nothing
    // directly below it. The name of 200 characters needs the long form of a DER length, which
    // begins at 128.
    for (const auto& [host, name, expected] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"a.game.test", "A.Game.test", true},
             {"a.game.test", "*.game.test", true},
             {"game.test", "*.game.test", false},
             {"a.b.game.test", "*.game.test", false},
             {"game.test", "*.test", false},
             {std::string(200, 'a'), std::string(200, 'a'), true},
         }) {
        EXPECT_EQ(matches(host, Der(0x82, AsBytes(name))), expected) << host << " by " << name;
    }

    const Bytes address = {0x87, 4, 192, 88, 99, 1};
    EXPECT_TRUE(matches("192.88.99.1", address));
    // In turn: a tag without a length, a length of 2 with one byte behind it, a length of 1 in the
    // long form that DER forbids, an indefinite length, and a length announcing three bytes where
    // one follows.
    for (const Bytes& tail :
         {Bytes{0x82}, Bytes{0x82, 2, 'a'}, Bytes{0x82, 0x81, 1, 'a'}, Bytes{0x82, 0x80}, Bytes{0x82, 0x83, 1}}) {
        // The broken entry comes after an address that matches, so the list must be read to its
        // end before a match counts.
        Bytes names = address;
        names.insert(names.end(), tail.begin(), tail.end());
        EXPECT_FALSE(matches("192.88.99.1", names)) << ToHex(tail);
    }
}

}  // namespace
}  // namespace torvane
