/*
 * Shows the camera on a scanning screen in two independent ways. `CameraDeviceController` lays out
 * its image in `Start`, then opens the camera and hands over the texture in `Update`.
 * `CameraPlaneController` turns and scales its plane in `Face` to suit the screen, after which
 * `Refit` corrects one side for the picture's aspect; `Refit` works from the scale it finds, so it
 * has to come second.
 */
#include "media/camera_controllers.h"

#include <algorithm>

#include "engine/canvas/canvas.h"
#include "engine/native/java.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_object.h"
#include "platform/android_layer.h"
#include "ui/util_materials.h"

namespace torvane {
namespace {

constexpr float PlaneSide = 10;

bool IsPortrait(ScreenOrientation way) {
    return way == ScreenOrientation::Portrait || way == ScreenOrientation::PortraitUpsideDown;
}

}  // namespace

void CameraDeviceController::Start() {
    if (auto* scaler = GetComponent<CanvasScaler>()) scaler->SetReferenceResolution(Screen::Size());
    if (auto* camera = GetSceneObject().GetComponentInChildren<Camera>()) {
        camera->orthographicSize = static_cast<float>(Screen::Width() / 50);
    }
    if (!img) return;
    RectTransform& rect = img->GetRectTransform();
    rect.SetLocalScale(Vector3(-1));
    rect.SetAnchorMin(Vector2(0.5f));
    rect.SetAnchorMax(Vector2(0.5f));
    rect.SetPivot(Vector2(0.5f));
    // The sides are swapped because the image is then turned by 90 degrees: on a screen of 1080 by
    // 1920 it is 1920 wide and 1080 high before the turn, and fills the screen after it. The scale
    // of -1 in both x and y adds a half turn.
    rect.SetSizeDelta({Screen::Height(), Screen::Width()});
    rect.SetLocalEulerAngles({0, 0, 90});
    // Hidden until `Update` has given it the camera's texture.
    img->SetEnabled(false);
}

void CameraDeviceController::Update() {
    // Tried again in each frame, so a camera that turns up late is still found. After `StopWork`
    // either `stopped` or the texture that is kept prevents another opening.
    if (!camTexture) {
        const std::vector<WebCamDevice> devices = CameraSystem::Current().Devices();
        if (stopped || devices.empty()) return;
        camTexture =
            std::make_shared<WebCamTexture>(WebCamRequest{devices.front().name, Screen::Height(), Screen::Width(), 30});
        camTexture->Play();
    }
    // `shown` is set only once there is an image, so the texture is handed over exactly once.
    if (img && !std::exchange(shown, true)) {
        Util::SetMaterialTest(*img, camTexture);
        img->SetEnabled(true);
    }
}

void CameraDeviceController::StopWork() {
    stopped = true;
    if (camTexture) camTexture->Stop();
}

void CameraDeviceController::Describe(Fields& fields) { fields("img", img); }

void CameraPlaneController::SetWebCamSize(Vector2 size) {
    _webCamSize = size;
    Refit();
}

int CameraPlaneController::GetSDKLevel() { return Java::Class("android.os.Build$VERSION").Get<int>("SDK_INT"); }

void CameraPlaneController::Describe(Fields& fields) { fields("_targetCam", _targetCam); }

void CameraPlaneController::Awake() {
    GetTransform().SetLocalPosition({0, 0, 91.6f});
    // This leaves `orientation` empty, so the first `Update` that has a camera fits the plane
    // again.
    Face(Screen::Orientation(), Screen::Size());
}

void CameraPlaneController::Start() {
    // Asked only on Android, since `GetSDKLevel` throws elsewhere.
    if (AndroidLayer::IsPresent()) sdkVersion = GetSDKLevel();
    Screen::Settings().sleepTimeout = Screen::NeverSleep;
}

void CameraPlaneController::Update() {
    if (!_targetCam || orientation == Screen::Orientation()) return;
    orientation = Screen::Orientation();
    // The screen's size may lag behind its orientation.
    const float shorter = static_cast<float>(std::min(Screen::Width(), Screen::Height()));
    const float longer = static_cast<float>(std::max(Screen::Width(), Screen::Height()));
    Face(*orientation, IsPortrait(*orientation) ? Vector2(shorter, longer) : Vector2(longer, shorter));
}

// An orthographic size is half the visible height. With size 5 and a screen of 1080 by 1920,
// height is 2 * 5 / 10 = 1 and width is 0.5625. Upright, the plane's x axis runs along the
// screen's height, so the scale is (1, 1, 0.5625). `AutoRotation` keeps the turn and scale and
// only refits.
void CameraPlaneController::Face(ScreenOrientation way, Vector2 screen) {
    if (!_targetCam) return;
    const float height = 2 * _targetCam->orthographicSize / PlaneSide;
    const float width = height * screen.x / screen.y;
    Transform& plane = GetTransform();
    if (IsPortrait(way)) {
        plane.SetLocalEulerAngles({0, 270, 90});
        plane.SetLocalScale({height, 1, width});
    } else if (way != ScreenOrientation::AutoRotation) {
        plane.SetLocalEulerAngles(way == ScreenOrientation::LandscapeLeft ? Vector3(90, 180, 0) : Vector3(-90, 0, 0));
        plane.SetLocalScale({width, 1, height});
    }
    Refit();
}

// Keeps the longer side and derives the other from the picture. A 640 by 480 picture turns (1, 1,
// 0.5625) into (1, 1, 0.75), which reaches past the screen's sides instead of distorting the
// picture. Sizes that are not yet known or not positive leave the scale alone and never reach the
// division.
void CameraPlaneController::Refit() {
    if (_webCamSize.x == WebCamTexture::UnstartedSide || _webCamSize.x <= 0 || _webCamSize.y <= 0) return;
    Vector3 scale = GetTransform().LocalScale();
    if (scale.x > scale.z) {
        scale.z = scale.x * _webCamSize.y / _webCamSize.x;
    } else {
        scale.x = scale.z * _webCamSize.x / _webCamSize.y;
    }
    GetTransform().SetLocalScale(scale);
}

}  // namespace torvane
