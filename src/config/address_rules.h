// Which addresses a configuration may name.
#pragma once

#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "base/url.h"

namespace torvane::AddressRules {

// `value` as a URL. InvalidDataException unless it has that scheme, neither user information nor a fragment, and a
// host that is not retired.
Url Address(std::string_view value, std::string_view scheme);

// The 4 or 16 bytes of a URL's host, when that is an IP address.
std::optional<Bytes> IpAddressOf(std::string_view host);

// Whether `host` is an IPv4 address outside the private, reserved and documentation ranges.
bool IsPublicGameIp(std::string_view host);

}  // namespace torvane::AddressRules
