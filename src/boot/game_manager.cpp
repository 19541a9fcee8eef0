#include "boot/game_manager.h"

#include <fmt/format.h>

#include "assets/resource_manager.h"
#include "base/log.h"
#include "base/text.h"
#include "chat/filter_key_words.h"
#include "chat/sqlite_manager.h"
#include "config/production_network_config.h"
#include "config/secure_login_store.h"
#include "core/game_const.h"
#include "core/loom.h"
#include "core/timer_manager.h"
#include "core/util.h"
#include "engine/canvas/event_system.h"
#include "engine/scene/engine.h"
#include "engine/scene/preferences.h"
#include "lua/lua_manager.h"
#include "net/network_manager.h"
#include "platform/sharetrace.h"
#include "ui/camera_manager.h"
#include "update/first_run/update_manager.h"
#include "update/hot_update.h"

namespace torvane {
namespace {

struct RunningManager {
    Ref<GameManager> instance;
};

void TellScripts(bool foreground) {
    try {
        Util::CallMethodNoReturn("SessionLifecycleManager", foreground ? "OnAppForeground" : "OnAppBackground");
    } catch (const std::exception&) {
        // The application changes its state whatever the scripts make of it. The Lua host has counted the failure.
    }
}

std::string ScriptsWordList() {
    const LuaValues results = Util::CallMethod("FBWords", "GetWords");
    return results.empty() ? "" : results[0].AsString().value_or("");
}

}  // namespace

GameManager* GameManager::Instance() { return Slot<RunningManager>().instance.Get(); }

void GameManager::Start() {
    Slot<RunningManager>().instance = this;
    Loom::Initialize();
    Application::SetTargetFrameRate(GameConst::GameFrameRate);
    OnURLLoaded(true);
}

void GameManager::OnURLLoaded(bool startGame) {
    referrals.Capture();
    if (!startGame || initializationStarted) return;
    initializationStarted = true;
    if (Application::IsMobilePlatform()) {
        // Reading moves the older plain records into the secure store, before any script can see them.
        for (const char* slot : {"history", "guest"}) SecureLoginStore::Read(slot);
    }
    ProductionNetworkConfig::Begin([self = Ref(this)] { self->StartWithProductionConfig(); });
}

void GameManager::StartWithProductionConfig() {
    // The registry must find the canvases before a script can change them.
    CameraManager::Instance();
    if (!Application::IsMobilePlatform()) return Initialized();

    for (const char* key : {"gameversion", "IOSVersion", "gameChannel"}) Preferences::SetString(key, "2");
    DirectHotUpdateManager::UpdateCompleteHandler() = [self = Ref(this)] { self->Initialized(); };
    Log::Info("[Startup] Mobile hot-update package: starting direct resource update.");
    DirectHotUpdateManager::Start(*this);
}

void GameManager::StartDirectHotUpdateAfterPackageResourcesReady() {
    UpdateManager::UpdateCompleteHandler() = nullptr;
    DirectHotUpdateManager::Start(*this);
}

bool GameManager::EndRunWithoutWindow(std::string_view why) {
    auto& failure = Slot<StartFailure>();
    if (!failure.endsTheRun) return false;
    Log::Error(fmt::format("{}, and without a window the run ends", why));
    failure.failed = true;
    Application::Quit();
    return true;
}

void GameManager::Initialized() {
    try {
        StartGame();
    } catch (const std::exception& error) {
        if (!EndRunWithoutWindow(std::string("The game could not start: ") + error.what())) throw;
    }
}

void GameManager::StartGame() {
    ResourceManager::Init();
    LuaManager* lua = LuaManager::Instance();
    if (!lua) throw InvalidOperationException("The Lua host is missing");
    lua->InitStart();
    lua->DoFile("Logic/Game");
    lua->DoFile("Logic/Network");
    if (NetworkManager* network = NetworkManager::Instance()) network->OnInit();
    FilterKeyWords::Init(ScriptsWordList());
    if (Preferences::GetInt(PrivacyConsentPreference) == 1) PelvoSharetraceBridge::StartAttribution();

    if (GameConst::Values().DebugMode && GameConst::Values().IsShowServerList) {
        Util::CallMethodNoReturn("ServerList", "Enter");
    } else {
        Util::CallMethodNoReturn("Game", "OnInitOK");
    }
    initialize = true;
}

void GameManager::Update() {
    // One reading of the clock, so that the time the timers' callbacks take counts towards the next tick.
    const double now = Time::RealtimeSinceStartup();
    TimerManager::Update(static_cast<float>(now - std::exchange(oldT, now).value_or(now)));
}

void GameManager::OnApplicationFocus(bool focused) {
    if (focused) {
        OnURLLoaded(false);
        PelvoSharetraceBridge::HandleWakeup();
    }
    if (!canCheck || Application::Platform() != RuntimePlatform::IPhone) return;

    Log::Info("OnApplicationFocus IsFocus:" + BoolText(IsFocus) + " / focus" + BoolText(focused));
    if (IsFocus != focused) {
        Log::Info((focused ? "Back in the foreground at " : "In the background at ") + Time::LocalNow().ToString());
        TellScripts(focused);
    }
    IsFocus = focused;
}

void GameManager::OnApplicationPause(bool paused) {
    if (!canCheck || Application::Platform() != RuntimePlatform::Android) return;

    Log::Info("====================OnApplicationPause=================IsPause:" + BoolText(IsPause) + " / pause" +
              BoolText(paused));
    if (IsPause != paused) {
        if (!paused) Log::Info("==================exec check Pause========================");
        TellScripts(!paused);
    }
    IsPause = paused;
}

SceneObject* GameManager::ClickObject() const {
    return EventSystem::Raycast(Input::TouchCount() > 0 ? Input::GetTouch(0).position : Vector2(0)).object;
}

void GameManager::GrantPrivacyConsentAndStartAttribution() {
    Preferences::SetInt(PrivacyConsentPreference, 1);
    Preferences::Save();
    PelvoSharetraceBridge::StartAttribution();
}

void GameManager::OnOpenNotification(const std::string& text) {
    Log::Error("GameManager激光推送点击了状态栏:" + text);
    Util::Values().JpubshOpen = text;
    Util::CallMethodNoReturn("MainPanel", "JpubshOpenApp");
}

bool GameManager::Receive(std::string_view member, const std::string& text) {
    if (member != "OnOpenNotification") return false;
    OnOpenNotification(text);
    return true;
}

// Each step is guarded by itself: a script that fails in one must not keep the next from running.
void GameManager::Stop() {
    if (std::exchange(stopped, true)) return;
    SQLiteManager::Instance().Stop();
    Log::Guard([] {
        if (NetworkManager* network = NetworkManager::Instance()) network->Unload();
    });
    Log::Guard([] {
        if (LuaManager* lua = LuaManager::Instance()) lua->Close();
    });
}

void GameManager::OnDestroy() {
    Stop();
    Log::Info("~GameManager was destroyed");
}

}  // namespace torvane
