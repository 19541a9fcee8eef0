/*
 * Checks a parsed configuration and throws InvalidDataException at the first rule broken. Validate
 * settles the environment, versions and period of validity first, then the game endpoints, then
 * the web addresses. Demand pairs a fixed message with a detail that shows the offending values,
 * and AddressOf adds such a detail to failures of the address rule. A normal return from Validate
 * means that all these checks held.
 */
#include "config/field_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "base/errors.h"
#include "base/text.h"
#include "config/address_rules.h"

namespace torvane {
namespace {

using AddressRules::Address;
using Config = ProductionNetworkConfig::Config;

// A double holds each integer up to this limit exactly, so two permitted revisions cannot look
// alike to a script.
constexpr int64_t MaxRevision = (int64_t{1} << 53) - 1;  // the scripts read it as a float
constexpr int64_t ClockSkewSeconds = 300;

// Callers build `reason` before `holds` is tested, so the expression for it must be valid even
// when the check fails, as with the absent pins below.
void Demand(bool holds, const char* message, const std::string& reason = "") {
    if (!holds) throw InvalidDataException(message, reason);
}

// The address rule, with the member that broke it named for the log.
Url AddressOf(const char* member, const std::string& value, std::string_view schemes) {
    try {
        return Address(value, schemes);
    } catch (const InvalidDataException& error) {
        throw InvalidDataException(error.what(),
                                   fmt::format("{}={} schemes={}", member, QuotedForLog(value, 160), schemes));
    }
}

void CheckGameEndpoints(const Config& c) {
    const bool pinned = c.gameTransport == ProductionNetworkConfig::PinnedTransport;
    Demand(pinned || c.gameTransport == ProductionNetworkConfig::LegacyTransport, "缺少或未知游戏传输模式");
    const auto& pins = c.gameTlsSpkiSha256;
    // The pinned transport needs one or two pins; the legacy one needs a list that is present but
    // empty. From here on `pins` holds a value, which the loop below relies on.
    Demand(pins && (pinned ? pins->size() == 1 || pins->size() == 2 : pins->empty()), "游戏传输模式与证书信任不匹配",
           fmt::format("gameTransport={} pins={}", QuotedForLog(c.gameTransport),
                       pins ? std::to_string(pins->size()) : "none"));

    const Url login = AddressOf("loginBase", c.loginBase, pinned ? "https" : "http");
    const Url gateway = AddressOf("gateway", c.gateway, pinned ? "wss" : "ws");
    Demand(login.host == gateway.host && login.port == 2300 && gateway.port == 2000 && login.path == "/v1/" &&
               gateway.path == "/game" && !login.query && !gateway.query,
           "2300/2000须成对配置",
           fmt::format("loginBase={} gateway={}", QuotedForLog(c.loginBase), QuotedForLog(c.gateway)));
    // One test serves both endpoints, because their hosts were just found equal. It also turns
    // away host names and IPv6.
    Demand(AddressRules::IsPublicGameIp(login.host), "游戏地址必须使用公共 IPv4", "host=" + QuotedForLog(login.host));

    for (auto pin = pins->begin(); pin != pins->end(); ++pin) {
        const std::string reason = fmt::format("gameTlsSpkiSha256[{}]={}", pin - pins->begin(), QuotedForLog(*pin));
        // The search covers only the entries before this one and returns `pin` when none is equal.
        // Of two equal pins, the second is therefore refused.
        Demand(Utf16Length(*pin) == 64 && std::find(pins->begin(), pin, *pin) == pin, "游戏证书公钥摘要错误", reason);
        // Capital digits are refused too, since PinnedRefusal compares pins as exact text.
        Demand(pin->find_first_not_of("0123456789abcdef") == pin->npos, "游戏证书公钥摘要格式错误", reason);
    }
}

void CheckWebEndpoints(const Config& c) {
    const std::pair<const char*, const std::string&> bases[] = {
        {"adminBase", c.adminBase}, {"fileDownloadBase", c.fileDownloadBase}, {"resourceRoot", c.resourceRoot}};
    for (const auto& [member, base] : bases) {
        const Url url = AddressOf(member, base, "https");
        Demand(url.path.ends_with('/') && !url.query, "基础路径须有斜杠且不得有查询参数",
               fmt::format("{}={}", member, QuotedForLog(base, 160)));
    }
    const std::pair<const char*, const std::string&> urls[] = {
        {"fileUploadUrl", c.fileUploadUrl}, {"downloadPage", c.downloadPage}, {"legacyConfigUrl", c.legacyConfigUrl}};
    // Called for its exception alone; the parsed URL is not needed.
    for (const auto& [member, url] : urls) AddressOf(member, url, "https");
    Demand(FieldRules::IsDiscoveryList(c.configUrls), "配置发现入口数量错误",
           fmt::format("configUrls={}", c.configUrls.size()));
    for (const std::string& url : c.configUrls) AddressOf("configUrls", url, "https");
}

}  // namespace

bool FieldRules::IsInForce(const Config& c, int64_t now) {
    // Issued at 1000 and expiring at 2000, a configuration is in force from 700 to 1999. Testing
    // issuedAt >= 1 first keeps the subtraction from overflowing. The last test matters because of
    // the skew: with an expiry of 900, the time 800 would otherwise pass.
    return c.issuedAt >= 1 && c.issuedAt - ClockSkewSeconds <= now && now < c.expiresAt && c.issuedAt < c.expiresAt;
}

void ProductionNetworkConfig::Validate(const Config& c, int64_t now, bool /*editorTest*/) {
    Demand(
        c.environment == "torvane-production" && c.schemaVersion == 1 && c.revision >= 1 && c.revision <= MaxRevision,
        "环境或版本错误",
        fmt::format("environment={} schemaVersion={} revision={}", QuotedForLog(c.environment), c.schemaVersion,
                    c.revision));
    Demand(FieldRules::IsInForce(c, now), "配置有效期错误",
           fmt::format("issuedAt={} expiresAt={} now={} skew={}", c.issuedAt, c.expiresAt, now, ClockSkewSeconds));
    CheckGameEndpoints(c);
    CheckWebEndpoints(c);
}

}  // namespace torvane
