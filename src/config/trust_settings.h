#pragma once

#include <optional>
#include <string>
#include <vector>

namespace torvane {

// What the app is packaged with. `Slot<TrustSettings>()` starts out as the build settings TORVANE_BOOTSTRAP and
// TORVANE_RETIRED_HOSTS; the command line and tests change it before `ProductionNetworkConfig::Begin`.
struct TrustSettings {
    TrustSettings();

    std::optional<std::string> bootstrap;   // the text of the "production-bootstrap" record
    std::vector<std::string> retiredHosts;  // no address of a configuration may name one of these
};

}  // namespace torvane
