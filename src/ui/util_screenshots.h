// `Util`: pictures of the screen. Each is read during the call and saved as "Image/<UTC milliseconds>.png" in the
// persistent data folder; the result is its path. What lies outside the screen is black.
#pragma once

#include <string>

namespace torvane {

class RectTransform;

namespace Util {

// A band as wide as the screen and as high as the element, around where "CenterCanvas/Camera" sees it.
std::string CaptureScreenshot(const RectTransform& kongjian);
// (px, py) is the lower left corner.
std::string CaptureScreenshotRet(float px, float py, int pw, int ph);

}  // namespace Util
}  // namespace torvane
