#include "boot/client.h"

#include "base/files.h"
#include "base/log.h"
#include "boot/game_manager.h"
#include "chat/sqlite_manager.h"
#include "engine/bundles/resources.h"
#include "engine/native/java.h"
#include "engine/scene/application.h"
#include "engine/scene/preferences.h"
#include "engine/scene/scene_object.h"
#include "lua/lua_manager.h"
#include "net/network_manager.h"
#include "platform/android_manager.h"
#include "platform/ios_manager.h"
#include "platform/vendor_sdks.h"
#include "ui/loading.h"
#include "ui/tips.h"
#include "ui/util_scene.h"
#include "ui/widgets/long_press.h"

namespace torvane {
namespace {

// On Android's UI thread.
void HideSystemBars(const JavaObject& activity) {
    constexpr int FirstSdkWithInsetsController = 30;
    constexpr int ShowTransientBarsBySwipe = 2;

    const auto window = activity.Call<JavaObject>("getWindow");
    window.Call<JavaObject>("getDecorView").Call("setSystemUiVisibility", Client::AndroidImmersiveFlags);
    if (Java::Class("android.os.Build$VERSION").Get<int>("SDK_INT") < FirstSdkWithInsetsController) return;

    if (const auto controller = window.Call<JavaObject>("getInsetsController")) {
        controller.Call("hide", Java::Class("android.view.WindowInsets$Type").Call<int>("navigationBars"));
        controller.Call("setSystemBarsBehavior", ShowTransientBarsBySwipe);
    }
}

void PresentFullScreen() {
    Screen::Settings().fullScreen = true;
    try {
        Java::RunOnUiThread([activity = Java::CurrentActivity()] { HideSystemBars(activity); });
    } catch (const std::exception& error) {
        Log::Warning(std::string("Failed to restore Android immersive mode: ") + error.what());
    }
}

void BindPanels() {
    const std::pair<std::string, void (*)(Transform&)> panels[] = {
        {"Canvas/content_layer/loading", Loading::Init},
        {"Canvas/content_layer/updatetip", UpdateTip::Init},
        {"Canvas/content_layer/connecttip", ConnectTip::Init},
        {"Canvas/alert_layer_3/version", Version::Init},
    };
    for (const auto& [path, init] : panels) {
        Transform* panel = FindFromRoot(path);
        if (!panel) throw InvalidOperationException("The start scene lacks " + path);
        init(*panel);
    }
}

// The preferences are read on first use, and a file that cannot be read raises at every use until it can.
void ResetLocalPackagePreferences() {
    Preferences::SetInt("PelvoLocalPackageMode", 0);
    Preferences::SetInt("PelvoLocalPackageResourcesReady", 0);
    Preferences::DeleteKey("PelvoLocalPackageContentFingerprint");
    // A full disk must not keep the game from starting; the changes stay pending.
    Log::Guard(Preferences::Save);
}

// What the player reads when the preferences cannot be read.
const char* UnreadablePreferencesText(const std::exception& error) {
    return Files::StorageFaultOf(error) == Files::StorageFault::Unwritable
               ? "无法读取手机存储中的游戏设置。请检查应用的存储权限后点击重试。"
               : "无法读取手机存储中的游戏设置，请点击重试。";
}

}  // namespace

void Client::Start() {
    PresentFullScreen();
    Log::Info("[Startup] Client.Start begin");
    const bool preferencesRead = TryResetPreferences();
    Log::Info("[Startup] Deferring resources until local-package or production hot-update preparation");
    BindPanels();
    preferencesRead ? StartHost() : OfferPreferencesRetry();
}

bool Client::TryResetPreferences() {
    try {
        ResetLocalPackagePreferences();
        return true;
    } catch (const std::exception& error) {
        Log::Error(std::string("[Startup] The preferences cannot be read: ") + error.what());
        unreadablePreferences = UnreadablePreferencesText(error);
        return false;
    }
}

// Nothing starts without the preferences: the start would stop later at one of their uses, where no panel says why.
void Client::OfferPreferencesRetry() {
    UpdateTip::TipNet(unreadablePreferences, [self = Ref(this)] {
        if (!self) return;
        self->TryResetPreferences() ? self->StartHost() : self->OfferPreferencesRetry();
    });
}

void Client::StartHost() {
    SceneObject& android = SceneObject::Create(std::string(AndroidManager::ObjectName));
    android.AddComponent<AndroidManager>();
    android.AddComponent<CilckEventHelper>();
    SceneObject::Create(std::string(IOSManager::ObjectName)).AddComponent<IOSManager>();

    SceneObject& boot = GetSceneObject();
    boot.AddComponent<LuaManager>();
    Log::Info("[Startup] LuaManager attached");
    boot.AddComponent<NetworkManager>();
    boot.AddComponent<GameManager>();
    Log::Info("[Startup] GameManager attached");

    Screen::Settings().sleepTimeout = Screen::NeverSleep;
    BuglyManager::InitBuglySDK();
    // A damaged chat store costs the player the chat history, not the game.
    Log::Guard([] { SQLiteManager::Instance().Start(); });
    Application::SetRunInBackground(true);
    Log::Info("[Startup] Client.Start complete");
}

void Client::OnApplicationFocus(bool focused) {
    if (focused) PresentFullScreen();
}

void Client::OnApplicationPause(bool paused) {
    if (!paused) PresentFullScreen();
}

void LoadStartScene() { Resources::LoadScene("start/scene"); }

}  // namespace torvane
