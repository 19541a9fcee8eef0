// The running application and the device under it. Main thread only, except for the facts that never change.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/geometry.h"

namespace torvane {

enum class RuntimePlatform { Desktop, Android, IPhone };
enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// What an engine is started with.
struct ApplicationSettings {
    RuntimePlatform platform = RuntimePlatform::Desktop;
    std::string persistentDataPath;   // the writable folder; it is created if missing
    std::string streamingAssetsPath;  // the packaged content folder
    std::string version = "1.0.0";
    std::string launchUrl;
    int screenWidth = 1280;
    int screenHeight = 720;
    bool throttled = true;  // whether `Engine::Run` waits between frames
};

namespace Application {

RuntimePlatform Platform();
inline bool IsMobilePlatform() { return Platform() != RuntimePlatform::Desktop; }
const std::string& Version();

// Absolute paths without a final separator. `DataPath` is the installed application's folder, which holds the content.
const std::string& PersistentDataPath();
const std::string& StreamingAssetsPath();
std::string DataPath();

// The link that started the application or last brought it to the front; "" when there was none.
const std::string& LaunchUrl();
void SetLaunchUrl(std::string url);

// Frames per second; 0 or less means the default of 60.
int TargetFrameRate();
void SetTargetFrameRate(int rate);
// Whether frames go on while the application does not have the focus.
bool RunInBackground();
void SetRunInBackground(bool value);

bool IsFocused();
// Ends the run after the current frame, in order.
void Quit();

// What only the device can do. The back end of the platform replaces these; as they come they do nothing.
struct Device {
    std::string model = "Desktop";
    std::string name = "Desktop";  // as its owner calls it
    std::function<void(const std::string& url)> openUrl = [](const std::string&) {};
    std::function<void()> vibrate = [] {};
    std::function<NetworkReachability()> reachability = [] { return NetworkReachability::ViaLocalAreaNetwork; };
};
void OpenURL(const std::string& url);
void Vibrate();
NetworkReachability InternetReachability();

}  // namespace Application

// The numbers are the ones scripts compare with.
enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

namespace Screen {

inline constexpr int NeverSleep = -1;

// What the application asks of the screen. The window's back end reads it and does what its platform can.
struct Wishes {
    bool fullScreen = false;
    int sleepTimeout = 0;
    bool autorotateToPortrait = true;
    bool autorotateToPortraitUpsideDown = true;
    bool autorotateToLandscapeLeft = true;
    bool autorotateToLandscapeRight = true;
};
Wishes& Settings();

// In pixels.
int Width();
int Height();
inline Vector2 Size() { return {Width(), Height()}; }
// For the back end, when the window's size changes.
void Resize(int width, int height);

// On a phone the screen turns to match, which swaps its width and height; a desktop's window stays as it is.
ScreenOrientation Orientation();
void SetOrientation(ScreenOrientation orientation);

}  // namespace Screen
}  // namespace torvane
