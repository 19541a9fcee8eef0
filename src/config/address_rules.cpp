/*
 * Judges the addresses in a configuration, either as a whole URL or as a bare host. Address throws
 * at the first rule broken, while the two host functions report through their return values.
 * IsPublicGameIp gets the octets from IpAddressOf and compares them with a table of blocks.
 */
#include "config/address_rules.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>

#include "base/errors.h"
#include "base/text.h"
#include "config/trust_settings.h"
#include "engine/scene/engine.h"

namespace torvane::AddressRules {
namespace {

constexpr size_t MaxUrlLength = 2048;

constexpr uint32_t Pack(ByteView octets) {
    return uint32_t{octets[0]} << 24 | octets[1] << 16 | octets[2] << 8 | octets[3];
}

struct Block {
    std::array<uint8_t, 4> start;
    int prefixBits;

    bool Holds(uint32_t address) const { return (address ^ Pack(start)) >> (32 - prefixBits) == 0; }
};

// Octets left out of a start are zero. The last block covers 224 to 255.
constexpr Block NotPublic[] = {
    {{0}, 8},    {{10}, 8},         {{100, 64}, 10},  {{127}, 8},      {{169, 254}, 16},     {{172, 16}, 12},
    {{192}, 24}, {{192, 0, 2}, 24}, {{192, 168}, 16}, {{198, 18}, 15}, {{198, 51, 100}, 24}, {{203, 0, 113}, 24},
    {{224}, 3},
};

}  // namespace

Url Address(std::string_view value, std::string_view scheme) {
    // The length is tested first, so an overlong value is not parsed.
    const auto url = Utf16Length(value) <= MaxUrlLength ? Url::Parse(value) : std::nullopt;
    if (!url || url->scheme != scheme || url->hasUserInfo || url->fragment) throw InvalidDataException("非法配置地址");
    for (const std::string& retired : Slot<TrustSettings>().retiredHosts) {
        if (url->host == ToLower(retired)) throw InvalidDataException("禁止旧环境地址");
    }
    return *url;
}

std::optional<Bytes> IpAddressOf(std::string_view host) {
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    const bool v6 = Contains(host, ":");
    Bytes address(v6 ? 16 : 4);
    // The copy supplies the terminating zero that inet_pton needs. A host name fails here and
    // gives nothing.
    if (inet_pton(v6 ? AF_INET6 : AF_INET, std::string(host).c_str(), address.data()) != 1) return std::nullopt;
    return address;
}

bool IsPublicGameIp(std::string_view host) {
    const auto address = IpAddressOf(host);
    return address && address->size() == 4 &&
           std::ranges::none_of(NotPublic, [&](const Block& block) { return block.Holds(Pack(*address)); });
}

}  // namespace torvane::AddressRules
