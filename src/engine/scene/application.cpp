/*
 * Gives free functions over the running engine's state. The settings and flags live in
 * `EngineState()` and nothing is kept here, so an engine must exist before any of these is called.
 * Plain getters and setters touch that state directly, while the device calls go through functions
 * in the `Device` slot, which a back end may replace. Setting an orientation may also swap the
 * stored width and height.
 */
#include "engine/scene/application.h"

#include "base/files.h"
#include "engine/scene/engine_state.h"

namespace torvane {

namespace Application {

RuntimePlatform Platform() { return EngineState().settings.platform; }
const std::string& Version() { return EngineState().settings.version; }
const std::string& PersistentDataPath() { return EngineState().settings.persistentDataPath; }
const std::string& StreamingAssetsPath() { return EngineState().settings.streamingAssetsPath; }
std::string DataPath() { return Files::FolderOf(StreamingAssetsPath()); }
const std::string& LaunchUrl() { return EngineState().settings.launchUrl; }
void SetLaunchUrl(std::string url) { EngineState().settings.launchUrl = std::move(url); }
int TargetFrameRate() { return EngineState().targetFrameRate; }
void SetTargetFrameRate(int rate) { EngineState().targetFrameRate = rate; }
bool RunInBackground() { return EngineState().runInBackground; }
void SetRunInBackground(bool value) { EngineState().runInBackground = value; }
bool IsFocused() { return EngineState().focused; }
void Quit() { Engine::Current().RequestQuit(); }
void OpenURL(const std::string& url) { Slot<Device>().openUrl(url); }
void Vibrate() { Slot<Device>().vibrate(); }
NetworkReachability InternetReachability() { return Slot<Device>().reachability(); }

}  // namespace Application

namespace Screen {

Wishes& Settings() { return EngineState().screenWishes; }
int Width() { return EngineState().settings.screenWidth; }
int Height() { return EngineState().settings.screenHeight; }

void Resize(int width, int height) {
    EngineState().settings.screenWidth = width;
    EngineState().settings.screenHeight = height;
}

ScreenOrientation Orientation() { return EngineState().orientation; }

void SetOrientation(ScreenOrientation orientation) {
    EngineState().orientation = orientation;
    if (!Application::IsMobilePlatform()) return;

    const Wishes& wishes = Settings();
    const bool free = orientation == ScreenOrientation::AutoRotation;
    const bool upright =
        orientation == ScreenOrientation::Portrait || orientation == ScreenOrientation::PortraitUpsideDown;
    const bool mayStand = free ? wishes.autorotateToPortrait || wishes.autorotateToPortraitUpsideDown : upright;
    const bool mayLie = free ? wishes.autorotateToLandscapeLeft || wishes.autorotateToLandscapeRight : !upright;
    // Swaps only if a single posture is allowed and the size contradicts it. On a phone at 1280 x
    // 720, Portrait gives mayStand true and mayLie false, so the size becomes 720 x 1280. With
    // AutoRotation and both postures allowed, or neither, the two flags are equal and the size
    // stays.
    if (mayStand != mayLie && mayStand != (Height() > Width())) Resize(Height(), Width());
}

}  // namespace Screen
}  // namespace torvane
