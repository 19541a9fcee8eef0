// The loading panel of the start scene, and its version label. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace torvane {

class Transform;

// What the panels need from further down the floors. It lives in a slot.
struct UiHooks {
    // Whether the resource root holds a committed release for this platform.
    std::function<bool()> hasUsableLocalResources = [] { return false; };
    // Called after the update tip has shown a message, which nobody may be there to confirm.
    std::function<void()> tipShown = [] {};
};

// A title, a progress bar and the version. It is bound to the scene on a phone only. Unbound, it draws nothing but
// still remembers what it was told.
namespace Loading {

// The version that it shows is the committed release's, or else the application's.
void Init(Transform& container);

// Progress is a fraction from 0 to 1. Setting it shows the panel.
void SetTitleAndProgress(std::string title, float progress);
void SetProgressValue(float progress);
void SetVersion(std::string text);
void Hide();

struct Status {
    bool shown = false;
    std::string title;
    float progress = 0;
    std::string version;
};
// What the panel was last told.
const Status& Current();

}  // namespace Loading

// A label that stays empty until the scripts show a version in it.
namespace Version {

void Init(Transform& container);
void ShowVersion(const std::string& number);

}  // namespace Version
}  // namespace torvane
