#include "engine/web/network_settings.h"

#include <arpa/inet.h>
#include <fmt/format.h>

#include "base/errors.h"
#include "base/pattern.h"
#include "base/text.h"
#include "base/url.h"

namespace torvane {
namespace {

// In the spelling that is connected to, so that no other spelling of a mapped host slips past its mapping.
Destination DestinationOf(std::string_view host, int port) {
    std::string connected = ConnectedHost(host);
    if (connected.starts_with('[') && connected.ends_with(']')) connected = connected.substr(1, connected.size() - 2);
    return {std::move(connected), port};
}

bool IsPort(int port) { return port >= 1 && port <= 65535; }

}  // namespace

bool Destination::IsLoopback() const {
    in_addr v4;
    in6_addr v6;
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return ntohl(v4.s_addr) >> 24 == IN_LOOPBACKNET;
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return host == "localhost";
}

ConnectMapping ConnectMapping::Parse(std::string_view text) {
    static const Pattern form(R"(^(\[[^\]]+\]|[^:\s]+):(\d{1,5}):(\[[^\]]+\]|[^:\s]+):(\d{1,5})$)");
    if (const auto match = form.Find(text)) {
        const auto at = [&](size_t i) { return DestinationOf((*match)[i], *ParseInteger<int>((*match)[i + 1])); };
        const ConnectMapping mapping{at(1), at(3)};
        if (IsPort(mapping.from.port) && IsPort(mapping.to.port) && mapping.to.IsLoopback()) return mapping;
    }
    throw ArgumentException(fmt::format("'{}' is not of the form HOST:PORT:127.0.0.1:PORT", text));
}

std::optional<Destination> NetworkSettings::Route(std::string_view host, int port) const {
    const Destination wanted = DestinationOf(host, port);
    for (const ConnectMapping& mapping : connectTo) {
        if (mapping.from == wanted) return mapping.to;
    }
    if (connectTo.empty() || wanted.IsLoopback()) return wanted;
    return std::nullopt;
}

}  // namespace torvane
