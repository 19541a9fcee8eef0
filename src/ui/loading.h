// The loading panel of the start scene: a title, a progress bar and the version. Main thread only.
//
// It is bound to the scene on a phone only. Unbound, it draws nothing but still remembers what it was told.
#pragma once

#include <string>

namespace torvane {

class Transform;

namespace Loading {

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
}  // namespace torvane
