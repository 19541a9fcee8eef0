#include "ui/util_screenshots.h"

#include <algorithm>

#include "base/files.h"
#include "base/log.h"
#include "engine/canvas/canvas.h"
#include "engine/render/camera.h"
#include "engine/scene/application.h"
#include "engine/scene/clock.h"
#include "ui/util_scene.h"

namespace torvane::Util {
namespace {

std::string NewPicturePath() {
    const std::string folder = Application::PersistentDataPath() + "/Image/";
    Files::CreateFolder(folder);
    // A second picture of the same millisecond takes the next name, so that it does not replace the first.
    for (int64_t stamp = (Time::UtcNow().UnixMicroseconds() + 500) / 1000;; ++stamp) {
        const std::string path = folder + std::to_string(stamp) + ".png";
        if (!Files::Exists(path)) return path;
    }
}

// Each canvas has its own camera, or none as an overlay; an element outside every canvas is taken to be seen as the
// centre canvas is.
const Camera* CameraThatShows(const RectTransform& element) {
    if (const Canvas* canvas = Canvas::Of(element)) return canvas->EventCamera();
    const Transform* holder = FindFromRoot("CenterCanvas/Camera");
    const Camera* camera = holder ? holder->GetComponent<Camera>() : nullptr;
    if (!camera) throw InvalidOperationException("The scene has no camera at CenterCanvas/Camera");
    return camera;
}

}  // namespace

std::string CaptureScreenshot(const RectTransform& kongjian) {
    const Camera* camera = CameraThatShows(kongjian);

    // Any absurd height serves, as long as it fits an integer: the texture refuses it.
    const int height = static_cast<int>(std::min(1e6f, std::max(0.0f, kongjian.GetRect().height)));
    const float middle = WorldToScreenPoint(kongjian.Position(), camera).y;
    return CaptureScreenshotRet(0, middle - static_cast<float>(height / 2), Screen::Width(), height);
}

std::string CaptureScreenshotRet(float px, float py, int pw, int ph) {
    const auto texture = std::make_shared<Texture2D>(pw, ph, TextureFormat::RGB24);
    texture->ReadPixels({px, py, static_cast<float>(pw), static_cast<float>(ph)});

    const std::string path = NewPicturePath();
    Files::Replace(path, texture->EncodeToPNG());
    Log::Info("截屏了一张图片: " + path);
    return path;
}

}  // namespace torvane::Util
