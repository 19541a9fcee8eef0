#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "boot/referral_capture.h"
#include "engine/native/messages.h"
#include "engine/scene/component.h"

namespace torvane {

// Drives the start chain, which runs once: the signed configuration, on a phone the hot update, then the scripts. It
// also ticks the timers, tells the scripts when the application leaves and returns, and stops everything in order.
class GameManager final : public Component, public NativeMessageReceiver {
public:
    // What a start that fails before the game runs does. In a window the loading panel stays, as the player can still
    // close it; a run without one has nobody to see it, so it ends, with `failed` set.
    struct StartFailure {
        bool endsTheRun = false;
        bool failed = false;
    };

    // 1 once the player has consented to install attribution.
    static constexpr std::string_view PrivacyConsentPreference = "PelvoPrivacyConsent";

    // Ends a run without a window, with `failed` set, since nobody is there to act on `why`. False in a window.
    static bool EndRunWithoutWindow(std::string_view why);

    // The one that has started, or null.
    static GameManager* Instance();
    // Whether the start chain has run to its end.
    bool IsInitialized() const { return initialize; }

    // Pause changes (on Android) and focus changes (on an iPhone) reach the scripts only once they have set this.
    void SetCanCheck(bool value) { canCheck = value; }
    // The last state seen while checking.
    bool IsPause = false;
    bool IsFocus = true;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    // What follows the older first-run extraction, for an app that still uses it.
    void StartDirectHotUpdateAfterPackageResourcesReady();

    // The topmost UI object under the first touch, or at the screen's origin when there is no touch; null for none.
    SceneObject* ClickObject() const;

    void GrantPrivacyConsentAndStartAttribution();
    // The push service's message for a notification that the player opened.
    void OnOpenNotification(const std::string& text);
    bool Receive(std::string_view member, const std::string& text) override;

private:
    void Start() override;
    void Update() override;
    // The stop begins with the quit notice, while the scene and the other managers still stand.
    void OnApplicationQuit() override { Stop(); }
    void OnDestroy() override;

    void OnURLLoaded(bool startGame);
    void StartWithProductionConfig();
    void Initialized();
    void StartGame();
    void Stop();

    ReferralCapture referrals;
    bool initializationStarted = false;
    bool initialize = false;
    bool canCheck = false;
    bool stopped = false;
    std::optional<double> oldT;  // the real time of the last timer tick
};

}  // namespace torvane
