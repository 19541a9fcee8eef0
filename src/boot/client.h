#pragma once

#include "engine/scene/component.h"

namespace torvane {

// The first code of the start scene: it binds the start-up panels, makes the bridge objects and attaches the managers
// to its own object. It also keeps the application in full screen.
class Client final : public Component {
public:
    // Layout stable, both bars laid under and hidden, and hidden again after a swipe.
    static constexpr int AndroidImmersiveFlags = 0x1706;

private:
    void Start() override;
    // Until the preferences can be read, a dialog says why and offers a retry, and nothing else starts.
    bool TryResetPreferences();
    void OfferPreferencesRetry();
    void StartHost();

    const char* unreadablePreferences = "";
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
};

// Builds the application's one scene. Its `Client` starts in the next frame.
void LoadStartScene();

}  // namespace torvane
