// The limits that both the rules for a configuration's fields and its discovery go by.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "config/production_network_config.h"

namespace torvane::FieldRules {

// The configuration has been issued, allowing for a device whose clock is a little behind, and has not expired.
bool IsInForce(const ProductionNetworkConfig::Config& c, int64_t now);

inline bool IsDiscoveryList(std::span<const std::string> urls) { return !urls.empty() && urls.size() <= 3; }

}  // namespace torvane::FieldRules
