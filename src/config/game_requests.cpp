#include "base/errors.h"
#include "base/log.h"
#include "base/text.h"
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
        const std::string refusal = GatewayCertificate::PinnedRefusal(endpoint, data, pins);
        if (!refusal.empty()) Log::Warning("The login base's certificate was refused: " + refusal);
        return refusal.empty();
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

// A backslash, or an escaped dot, slash or backslash, which a server may read as a step out of the entry's folder after
// its prefix was checked.
bool HoldsEncodedSeparator(std::string_view path) {
    if (path.find('\\') != path.npos) return true;
    for (size_t at = path.find('%'); at != path.npos; at = path.find('%', at + 1)) {
        const std::string escape = ToLower(path.substr(at + 1, 2));
        if (escape == "2e" || escape == "2f" || escape == "5c") return true;
    }
    return false;
}

}  // namespace

void ProductionNetworkConfig::ConfigureGameRequest(WebRequest& request) {
    const auto c = Require();
    const Url endpoint = AbsoluteUrl(request.GetUrl());
    if (endpoint.scheme == "http" && !IsLegacyGameRequest(endpoint)) {
        throw InvalidOperationException("HTTP 请求不属于签名配置的兼容游戏入口");
    }
    request.RequireHttpsRedirects();
    // The pins judge the login server by its address as the configuration writes it, which is how it is connected to.
    const Url login = AbsoluteUrl(c->loginBase);
    std::shared_ptr<const CertificateHandler> pinned;
    if (c->gameTlsSpkiSha256 && !c->gameTlsSpkiSha256->empty())
        pinned = std::make_shared<GameCertificateHandler>(login, *c->gameTlsSpkiSha256);
    // Also a redirect may lead to the login server: whichever hop reaches it is judged as a request to it.
    request.GuardOrigin(c->loginBase, pinned);
    if (!endpoint.SameOrigin(login)) return;
    request.SetRedirectLimit(0);
    if (pinned) request.SetCertificateHandler(pinned);
}

bool ProductionNetworkConfig::IsLegacyGameRequest(const Url& endpoint) {
    const auto c = Require();
    const Url login = AbsoluteUrl(c->loginBase);
    return c->gameTransport == LegacyTransport && endpoint.scheme == "http" && !endpoint.hasUserInfo &&
           !endpoint.fragment && endpoint.SameOrigin(login) && endpoint.path.starts_with(login.path) &&
           !HoldsEncodedSeparator(endpoint.path);
}

}  // namespace torvane
