#include "update/hot_update.h"

#include <fmt/core.h>

#include "base/log.h"
#include "core/util.h"
#include "engine/scene/engine.h"
#include "ui/tips.h"
#include "update/electronic_games.h"
#include "update/failure.h"
#include "update/update_session.h"

namespace torvane::DirectHotUpdateManager {
namespace {

struct Completion {
    Action<> handler;
};

}  // namespace

std::optional<ResourceTarget> TryGetRuntimeResourceTarget(RuntimePlatform platform) {
    if (platform == RuntimePlatform::Android) return ResourceTarget{"android", "Android"};
    if (platform == RuntimePlatform::IPhone) return ResourceTarget{"ios", "iOS"};
    return std::nullopt;
}

std::string ResourceRootUrl() { return ProductionNetworkConfig::ResourceRoot() + "ploxa6/"; }

std::string ResourceBaseUrl() {
    const auto target = TryGetRuntimeResourceTarget(Application::Platform());
    return target ? fmt::format("{}{}/electronic/current/", ResourceRootUrl(), target->directory) : "";
}

Action<>& UpdateCompleteHandler() { return Slot<Completion>().handler; }

void Start(Component& host) {
    Sessions& sessions = Slot<Sessions>();
    sessions.verifiedLua = nullptr;
    sessions.committedSession = nullptr;
    ElectronicGameResources::Reset();

    const auto target = TryGetRuntimeResourceTarget(Application::Platform());
    if (!target) {
        Log::Error("Direct hot update does not support runtime platform: Desktop");
        return UpdateTip::TipNet(std::string(Messages::UnsupportedPlatform), nullptr);
    }
    const std::string discoveryUrl = ResourceBaseUrl();
    Util::Values().DownloadGameResourceUrl = discoveryUrl;
    if (sessions.currentSession) sessions.currentSession->Cancel();
    const UpdateSession::Origin origin{host, UpdateCompleteHandler(), discoveryUrl,
                                       std::string(target->expectedTarget)};
    std::make_shared<UpdateSession>(origin)->Start();
}

std::shared_ptr<LuaModuleSnapshot> TakeVerifiedLua() {
    auto snapshot = std::exchange(Slot<Sessions>().verifiedLua, nullptr);
    if (!snapshot) throw InvalidOperationException("Signed Lua release was not verified");
    return snapshot;
}

bool HasUsableLocalResourcesForCurrentPlatform() {
    const auto target = TryGetRuntimeResourceTarget(Application::Platform());
    // The loading panel asks before there is a configuration to judge by, which is no reason to warn of the mirror.
    return target && ProductionNetworkConfig::IsCurrent() && TryReadCommittedRelease(target->expectedTarget);
}

}  // namespace torvane::DirectHotUpdateManager
