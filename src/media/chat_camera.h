#pragma once

#include <memory>

#include "engine/canvas/button.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/devices/web_cam.h"

namespace torvane {

// The chat's camera screen: a preview, a button that changes the camera and one that takes a square photo. A scene or
// template sets it up; scripts do not call it. Main thread only.
class chat_camera final : public Component {
public:
    Ref<RawImage> rawImg_CamTexture;
    Ref<Button> btn_Photo;
    Ref<Button> btn_Change;
    Ref<Image> img_Preview;
    Ref<Text> txtInfos;
    Ref<Text> txtInfos2;

    // Saves a PNG file in the persistent data folder, and on Android in the phone's photo folder too.
    void OnBtn_Photo();
    void OnBtn_Change() { ChangeCamera(); }

    void OpenBackCam();
    // The back camera, on a phone that has no other.
    void OpenFrontCam();
    void ChangeCamera();
    // Null until a camera was opened.
    const std::shared_ptr<WebCamTexture>& GetCurrent_WebCamTexture() const;

    // Writes what is known of the screen and the cameras into `txtInfos`.
    void PrintInfo() const;

    void Describe(Fields& fields) override;

private:
    static constexpr int None = -1;

    void Start() override;
    void OnDestroy() override { StopCameras(); }
    Routine SetUp();
    void ChooseCameras();
    void Open(int index, std::shared_ptr<WebCamTexture>& texture);
    void StopCameras() const;

    std::vector<WebCamDevice> devices;
    std::shared_ptr<WebCamTexture> mWebcamTexBack;
    std::shared_ptr<WebCamTexture> mWebcamTexFront;
    int back = None;
    int front = None;
    int current = None;
};

}  // namespace torvane
