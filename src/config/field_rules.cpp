#include "config/field_rules.h"

#include <algorithm>

#include "base/errors.h"
#include "base/text.h"
#include "config/address_rules.h"

namespace torvane {
namespace {

using AddressRules::Address;
using Config = ProductionNetworkConfig::Config;

constexpr int64_t MaxRevision = (int64_t{1} << 53) - 1;  // the scripts read it as a float
constexpr int64_t ClockSkewSeconds = 300;

void Demand(bool holds, const char* message) {
    if (!holds) throw InvalidDataException(message);
}

void CheckGameEndpoints(const Config& c) {
    const bool pinned = c.gameTransport == ProductionNetworkConfig::PinnedTransport;
    Demand(pinned || c.gameTransport == ProductionNetworkConfig::LegacyTransport, "缺少或未知游戏传输模式");
    const auto& pins = c.gameTlsSpkiSha256;
    Demand(pins && (pinned ? pins->size() == 1 || pins->size() == 2 : pins->empty()), "游戏传输模式与证书信任不匹配");

    const Url login = Address(c.loginBase, pinned ? "https" : "http");
    const Url gateway = Address(c.gateway, pinned ? "wss" : "ws");
    Demand(login.host == gateway.host && login.port == 2300 && gateway.port == 2000 && login.path == "/v1/" &&
               gateway.path == "/game" && !login.query && !gateway.query,
           "2300/2000须成对配置");
    Demand(AddressRules::IsPublicGameIp(login.host), "游戏地址必须使用公共 IPv4");

    for (auto pin = pins->begin(); pin != pins->end(); ++pin) {
        Demand(Utf16Length(*pin) == 64 && std::find(pins->begin(), pin, *pin) == pin, "游戏证书公钥摘要错误");
        Demand(pin->find_first_not_of("0123456789abcdef") == pin->npos, "游戏证书公钥摘要格式错误");
    }
}

void CheckWebEndpoints(const Config& c) {
    for (const std::string& base : {c.adminBase, c.fileDownloadBase, c.resourceRoot}) {
        const Url url = Address(base, "https");
        Demand(url.path.ends_with('/') && !url.query, "基础路径须有斜杠且不得有查询参数");
    }
    for (const std::string& url : {c.fileUploadUrl, c.downloadPage, c.legacyConfigUrl}) Address(url, "https");
    Demand(FieldRules::IsDiscoveryList(c.configUrls), "配置发现入口数量错误");
    for (const std::string& url : c.configUrls) Address(url, "https");
}

}  // namespace

bool FieldRules::IsInForce(const Config& c, int64_t now) {
    return c.issuedAt >= 1 && c.issuedAt - ClockSkewSeconds <= now && now < c.expiresAt && c.issuedAt < c.expiresAt;
}

void ProductionNetworkConfig::Validate(const Config& c, int64_t now, bool /*editorTest*/) {
    Demand(
        c.environment == "torvane-production" && c.schemaVersion == 1 && c.revision >= 1 && c.revision <= MaxRevision,
        "环境或版本错误");
    Demand(FieldRules::IsInForce(c, now), "配置有效期错误");
    CheckGameEndpoints(c);
    CheckWebEndpoints(c);
}

}  // namespace torvane
