/*
 * Finds the phone's cameras, previews one at a time and writes square photos to disk. `Start`
 * wires the buttons and starts `SetUp`, which settles the permission, lets `ChooseCameras` pick
 * the indices `back` and `front` into `devices`, and opens the back camera. `Open` records its
 * index in `current`, from which switching and photographing tell which texture is in use.
 */
#include "media/chat_camera.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/files.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "engine/scene/clock.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_object.h"
#include "platform/android_layer.h"

namespace torvane {
namespace {

constexpr std::string_view NoCamera = "你的设备没有摄像头！！！";

// Cuts equal margins off the longer side by pasting at a negative offset. A frame of 1280 by 720
// gives side 720 and offset (-280, 0), which keeps columns 280 to 999.
Picture MiddleSquare(const Picture& frame) {
    const int side = std::min(frame.Width(), frame.Height());
    Picture square(side, side);
    square.Paste(frame, -((frame.Width() - side) / 2), -((frame.Height() - side) / 2));
    return square;
}

// Named for the second it was taken in; a second photo of that second takes the next free one.
std::string PhotoName() {
    // If the name ending in 140509 is taken, the one ending in 140510 is tried, and so on. Adding
    // to the time rather than to the digits carries over into minutes, hours and days.
    for (DateTime time = Time::LocalNow();; time = time.AddSeconds(1)) {
        std::string name = fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}.png", time.Year(), time.Month(), time.Day(),
                                       time.Hour(), time.Minute(), time.Second());
        if (!Files::Exists(Files::Combine(Application::PersistentDataPath(), name))) return name;
    }
}

// Holds its own share of the texture, which therefore outlives the wait even if the screen
// switches cameras or closes meanwhile.
Routine TakePhoto(std::shared_ptr<WebCamTexture> camera) {
    camera->Pause();
    {
        // Resumes the camera also when the routine is destroyed while it waits. The block ends
        // before the encoding, so the preview does not stand still for that work.
        const ScopeExit resume([&] { camera->Resume(); });
        co_await WaitForEndOfFrame();
    }
    const Bytes png = EncodePng(MiddleSquare(camera->GetPicture()));
    const std::string name = PhotoName();
    const std::string path = Files::Combine(Application::PersistentDataPath(), name);
    Files::Replace(path, png);
    Log::Info("照片路径  " + path);
    if (!AndroidLayer::IsPresent()) co_return;
    const std::string album = CameraSystem::Current().PhotoFolder();
    Files::CreateFolder(album);
    Files::Replace(Files::Combine(album, name), png);
}

std::string SizeText(const WebCamTexture* texture) {
    return texture ? fmt::format("{}, {}", texture->Width(), texture->Height()) : "0, 0";
}

int AngleOf(const WebCamTexture* texture) { return texture ? texture->VideoRotationAngle() : 0; }

}  // namespace

void chat_camera::Start() {
    // The handlers hold a `Ref` and test it, so a click that comes after this component is gone
    // does nothing. A button that was not assigned is skipped.
    const auto bind = [self = Ref<chat_camera>(this)](Ref<Button> button, void (chat_camera::*action)()) {
        if (!button) return;
        button->onClick += [self, action] {
            if (self) (*self.*action)();
        };
    };
    bind(btn_Photo, &chat_camera::OnBtn_Photo);
    bind(btn_Change, &chat_camera::OnBtn_Change);
    StartRoutine(SetUp());
}

Routine chat_camera::SetUp() {
    if (CameraSystem::Current().Access() == CameraAccess::Denied) CameraSystem::Current().RequestAccess();
    // Also waits for a request that was already open. If access is refused, no camera is chosen,
    // `back` stays None and `OpenBackCam` only logs.
    co_await WaitUntil([] { return CameraSystem::Current().Access() != CameraAccess::Asking; });
    if (CameraSystem::Current().Access() == CameraAccess::Granted) ChooseCameras();
    OpenBackCam();
}

// The first camera that faces away becomes `back` and the last that faces the user becomes
// `front`: facing away, user, away gives back 0 and front 1. A single camera counts as `back`
// whichever way it faces.
void chat_camera::ChooseCameras() {
    devices = CameraSystem::Current().Devices();
    const int count = std::ssize(devices);
    for (int index = 0; index < count; ++index) {
        if (devices[index].isFrontFacing) {
            front = index;
        } else if (back == None) {
            back = index;
        }
    }
    // Whichever way they face, a phone that has cameras gets a preview.
    if (back == None && count > 0) back = 0;
    if (count == 1) {
        front = None;
    } else if (front == None && count > 1) {
        // Without a front camera the first device faces away, so `back` is 0 and `front` becomes
        // 1, which exists because there are at least two.
        front = back + 1;
    }
}

void chat_camera::OpenBackCam() {
    if (back == None) return Log::Info(NoCamera);
    Open(back, mWebcamTexBack);
}

void chat_camera::OpenFrontCam() { front == None ? OpenBackCam() : Open(front, mWebcamTexFront); }

// `index` must be valid; both callers rule out None first. `texture` is the member to replace, so
// the cameras are stopped before the assignment lets go of the old one. That also keeps the two
// from running at once.
void chat_camera::Open(int index, std::shared_ptr<WebCamTexture>& texture) {
    current = index;
    StopCameras();
    texture =
        std::make_shared<WebCamTexture>(WebCamRequest{devices[index].name, Screen::Height(), Screen::Width(), 20});
    texture->Play();
    if (rawImg_CamTexture) rawImg_CamTexture->SetTexture(texture);
}

void chat_camera::StopCameras() const {
    for (const auto& texture : {mWebcamTexBack, mWebcamTexFront}) {
        if (texture) texture->Stop();
    }
}

void chat_camera::ChangeCamera() {
    current == back ? OpenFrontCam() : OpenBackCam();
    if (!rawImg_CamTexture) return;
    // Turns the preview against the camera's own rotation: an angle of 90 gives -90. With no
    // texture the angle is 0.
    rawImg_CamTexture->GetTransform().SetLocalEulerAngles({0, 0, -AngleOf(GetCurrent_WebCamTexture().get())});
}

const std::shared_ptr<WebCamTexture>& chat_camera::GetCurrent_WebCamTexture() const {
    // Before anything is opened both textures are null, so either branch gives null.
    return current == back ? mWebcamTexBack : mWebcamTexFront;
}

void chat_camera::OnBtn_Photo() {
    const auto& camera = GetCurrent_WebCamTexture();
    // Without a first frame there is no picture to save, so the press is ignored.
    if (camera && camera->HasFrame()) StartRoutine(TakePhoto(camera));
}

void chat_camera::PrintInfo() const {
    // Returns before formatting when nobody could see the text.
    if (!txtInfos || !txtInfos->GetSceneObject().ActiveInHierarchy()) return;
    txtInfos->SetText(
        fmt::format("screen: w = {} h = {}\nbackCamText: {}\nfrontCamText: {}\ncurrent: {}  back: {}  front: {}\n"
                    "back videoRotationAngle:{}\nfront videoRotationAngle:{}",
                    Screen::Width(), Screen::Height(), SizeText(mWebcamTexBack.get()), SizeText(mWebcamTexFront.get()),
                    current, back, front, AngleOf(mWebcamTexBack.get()), AngleOf(mWebcamTexFront.get())));
}

void chat_camera::Describe(Fields& fields) {
    fields("rawImg_CamTexture", rawImg_CamTexture);
    fields("btn_Photo", btn_Photo);
    fields("btn_Change", btn_Change);
    fields("img_Preview", img_Preview);
    fields("txtInfos", txtInfos);
    fields("txtInfos2", txtInfos2);
}

}  // namespace torvane
