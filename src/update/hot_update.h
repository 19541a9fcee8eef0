// The hot update: brings a phone's scripts and bundles to the signed release before any script runs. Main thread only.
//
// What is trusted is decided by plain functions: signed_release.h, manifest.h, electronic_catalog.h, pack_index.h. A
// run (update_session.h) then goes through discovery.h, a scan of mirror.h, download_plan.h and a verification, or ends
// in one of failure.h. docs/releases.md describes what the server must hold.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/action.h"
#include "engine/scene/application.h"

namespace torvane {
class Component;
class LuaModuleSnapshot;
}  // namespace torvane

namespace torvane::DirectHotUpdateManager {

struct ResourceTarget {
    std::string_view directory;       // on the server and on the device: "android" or "ios"
    std::string_view expectedTarget;  // what the bundles are built for: "Android" or "iOS"
};

// Nothing for a platform that has no hot update.
std::optional<ResourceTarget> TryGetRuntimeResourceTarget(RuntimePlatform platform);

// These two raise unless a configuration is current. The second is where this platform's current release is named, and
// "" on a platform that has none.
std::string ResourceRootUrl();
std::string ResourceBaseUrl();

// What a run calls once the mirror is verified and the scripts are ready to be taken. `Start` reads it.
Action<>& UpdateCompleteHandler();

// Begins a run as a routine of `host`, in place of any that is under way. It needs a current configuration. Whatever
// goes wrong after that ends in a dialog that offers a retry.
void Start(Component& host);

// The scripts of the finished run, once. InvalidOperationException when there are none.
std::shared_ptr<LuaModuleSnapshot> TakeVerifiedLua();

// Whether the mirror holds a committed release that the current configuration accepts.
bool HasUsableLocalResourcesForCurrentPlatform();

}  // namespace torvane::DirectHotUpdateManager
