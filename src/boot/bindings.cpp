#include "boot/bindings.h"

#include "base/log.h"
#include "binding/surface.h"
#include "boot/game_manager.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

// Logins are kept in the secure store now. The class stays, and keeps nothing, for the scripts that still call it.
struct HistoryLoginManager {};

}  // namespace

void BindBoot(ScriptSurface& surface) {
    const auto host = surface.Host();
    host.Class<GameManager, Component>("GameManager")
        .StaticProperty("Instance", &GameManager::Instance)
        .Field("IsPause", &GameManager::IsPause)
        .Field("IsFocus", &GameManager::IsFocus)
        .Property("CanCheck", nullptr, &GameManager::SetCanCheck)
        .Method("ClickObject", &GameManager::ClickObject)
        .Method("Log", [](GameManager&, std::string_view msg) { Log::Info(msg); }, {"message"})
        .Method("OnOpenNotification", &GameManager::OnOpenNotification, {"text"})
        .Method("GrantPrivacyConsentAndStartAttribution", &GameManager::GrantPrivacyConsentAndStartAttribution)
        .Method("OnApplicationPause", &GameManager::OnApplicationPause, {"paused"})
        .Method("OnApplicationFocus", &GameManager::OnApplicationFocus, {"focused"});

    const auto forget = [](HistoryLoginManager&, LuaValue /*account*/, LuaValue /*password*/) {};
    host.Class<HistoryLoginManager>("HistoryLoginManager")
        .Static("GetInstance", [] { return Unowned(Slot<HistoryLoginManager>()); })
        .Method("WriteXMLFile", forget, {"account", "password"})
        .Method("ResetPassword", forget, {"account", "password"})
        .Method("ReadXMLFile", [](HistoryLoginManager&) { return LuaValue(); });
    host.Statics("DebugPoint").Static("Print", [](LuaValue /*msg*/) {}, {"message"});
}

}  // namespace torvane
