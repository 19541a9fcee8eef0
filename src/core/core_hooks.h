#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/scene/geometry.h"

namespace torvane {

// What this floor needs from those below it. Reached as `Slot<CoreHooks>()` and set at boot.
struct CoreHooks {
    // The dispatcher hosts the scripts' HTTP requests, which end with it.
    std::function<void()> cancelAllRequests = [] {};
    // The same when the dispatcher goes while the scripts live on: each request's error handler hears of it.
    std::function<void(const std::string& reason)> failAllRequests = [](const std::string&) {};

    std::function<std::string()> productionNetworkJson = [] { return std::string(); };

    std::function<std::optional<std::string>(const std::string& slot)> readSecureLogin = [](const std::string&) {
        return std::nullopt;
    };
    std::function<bool(const std::string& slot, const std::string& value)> writeSecureLogin =
        [](const std::string&, const std::string&) { return false; };

    // The nearest point at which the ray, of unlimited length, meets a collider.
    std::function<std::optional<Vector3>(const Ray&)> raycast = [](const Ray&) { return std::nullopt; };
};

}  // namespace torvane
