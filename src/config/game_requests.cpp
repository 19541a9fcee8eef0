#include "base/errors.h"
#include "config/gateway_certificate.h"
#include "config/production_network_config.h"
#include "engine/web/web_request.h"

namespace torvane {
namespace {

// Runs on the network thread, so it has its own copy of what it reads.
class GameCertificateHandler final : public CertificateHandler {
public:
    GameCertificateHandler(Url address, std::vector<std::string> trusted)
        : endpoint(std::move(address)), pins(std::move(trusted)) {}

    bool ValidateCertificate(ByteView data) const override {
        return GatewayCertificate::ValidatePinned(endpoint, data, pins);
    }

private:
    Url endpoint;
    std::vector<std::string> pins;
};

Url AbsoluteUrl(std::string_view text) {
    const auto url = Url::Parse(text);
    if (!url) throw FormatException("Malformed URL");
    return *url;
}

}  // namespace

void ProductionNetworkConfig::ConfigureGameRequest(WebRequest& request) {
    const auto c = Require();
    const Url endpoint = AbsoluteUrl(request.GetUrl());
    if (endpoint.scheme == "http" && !IsLegacyGameRequest(endpoint)) {
        throw InvalidOperationException("HTTP 请求不属于签名配置的兼容游戏入口");
    }
    request.RequireHttpsRedirects();
    if (!endpoint.SameOrigin(AbsoluteUrl(c->loginBase))) return;
    request.SetRedirectLimit(0);
    if (c->gameTlsSpkiSha256 && !c->gameTlsSpkiSha256->empty()) {
        request.SetCertificateHandler(std::make_shared<GameCertificateHandler>(endpoint, *c->gameTlsSpkiSha256));
    }
}

bool ProductionNetworkConfig::IsLegacyGameRequest(const Url& endpoint) {
    const auto c = Require();
    const Url login = AbsoluteUrl(c->loginBase);
    return c->gameTransport == LegacyTransport && endpoint.scheme == "http" && !endpoint.hasUserInfo &&
           !endpoint.fragment && endpoint.SameOrigin(login) && endpoint.path.starts_with(login.path);
}

}  // namespace torvane
