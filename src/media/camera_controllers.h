// The two ways in which a scanning screen shows the camera. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "engine/canvas/image.h"
#include "engine/devices/web_cam.h"
#include "engine/render/camera.h"
#include "engine/scene/application.h"

namespace torvane {

// Opens the first camera as soon as there is one, and shows it on an image that fills an upright screen. It sits on a
// canvas, whose scaler and child camera it fits to the screen.
class CameraDeviceController final : public Component {
public:
    Ref<Image> img;

    bool CanUse() const { return camTexture && camTexture->IsPlaying(); }
    // Null until there is a camera.
    const std::shared_ptr<WebCamTexture>& GetWebCamTexture() const { return camTexture; }
    // Closes the camera for good: only a new controller opens it again.
    void StopWork();

    void Describe(Fields& fields) override;

private:
    void Start() override;
    void Update() override;
    void OnDestroy() override { StopWork(); }

    std::shared_ptr<WebCamTexture> camTexture;
    bool stopped = false;
    bool shown = false;
};

// Fits a plane of 10 by 10 units before an orthographic camera to the screen's orientation and the picture's aspect.
class CameraPlaneController final : public Component {
public:
    Ref<Camera> _targetCam;

    Vector2 WebCamSize() const { return _webCamSize; }
    void SetWebCamSize(Vector2 size);
    // The Android API level. JavaException elsewhere.
    static int GetSDKLevel();
    int sdkVersion = 0;

    void Describe(Fields& fields) override;

private:
    void Awake() override;
    void Start() override;
    void Update() override;
    void Face(ScreenOrientation way, Vector2 screen);
    void Refit();

    Vector2 _webCamSize;
    std::optional<ScreenOrientation> orientation;
};

}  // namespace torvane
