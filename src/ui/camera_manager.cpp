/*
 * Looks up the scene's canvases, cameras and layers once, in the constructor, then switches the
 * lobby's on and off and turns the screen. Whatever was not found stays null, and the later calls
 * skip it. Landscape means auto-rotation limited to the two landscape sides, while portrait is one
 * fixed orientation; setting either also gives the top canvas the matching reference resolution.
 */
#include "ui/camera_manager.h"

#include "engine/canvas/canvas.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "ui/util_scene.h"

namespace torvane {
namespace {

SceneObject* ObjectAt(std::string_view path) {
    Transform* found = FindFromRoot(path);
    return found ? &found->GetSceneObject() : nullptr;
}

template <class T>
T* ComponentOf(Ref<SceneObject> object) {
    return object ? object->GetComponent<T>() : nullptr;
}

void SetActive(std::initializer_list<Ref<SceneObject>> objects, bool active) {
    for (const Ref<SceneObject> object : objects) {
        if (object) object->SetActive(active);
    }
}

}  // namespace

// Members are initialised in the order in which the class declares them, not in the order of this
// list. The components are read from objects such as `TopCanvas`, so those have to stay declared
// before them.
CameraManager::CameraManager()
    : LobbyUIRoot(ObjectAt("Canvas")),
      LobbyUICamera(ObjectAt("Canvas/Camera")),
      LobbyCenUIRoot(ObjectAt("CenterCanvas")),
      LobbyCenUICamera(ObjectAt("CenterCanvas/Camera")),
      TopCanvas(ObjectAt("TopCanvas")),
      TopCanvasCamera(ObjectAt("TopCanvas/Camera")),
      LobbyUICameraTransform(ComponentOf<Transform>(LobbyUICamera)),
      TopCanvasTransform(ComponentOf<Transform>(TopCanvas)),
      TopCameraTransform(ComponentOf<Transform>(TopCanvasCamera)),
      UICamera(ComponentOf<Camera>(LobbyUICamera)),
      TopCamera(ComponentOf<Camera>(TopCanvasCamera)),
      BottomCanvas(FindFromRoot("Canvas/content_layer")),
      CenterCanvas(FindFromRoot("CenterCanvas/content_layer")),
      Alert1(FindFromRoot("CenterCanvas/alert_layer_1")),
      Alert2(FindFromRoot("CenterCanvas/alert_layer_2")),
      Alert3(FindFromRoot("CenterCanvas/alert_layer_3")),
      TopContainer(FindFromRoot("TopCanvas/container")),
      eventSystem(ObjectAt("EventSystem")),
      canvasScaler(ComponentOf<CanvasScaler>(TopCanvas)) {
    FirstToLandscapeleft();
}

CameraManager& CameraManager::Instance() { return Slot<CameraManager>(); }

void CameraManager::ShowOrHideLobbyUIRoot(bool flag) { SetActive({LobbyUIRoot, LobbyCenUIRoot}, flag); }

void CameraManager::ShowOrHideLobbyUICamera(bool flag) { SetActive({LobbyUICamera, LobbyCenUICamera}, flag); }

// Hiding leaves the orientation and the top canvas as they are.
void CameraManager::ShowOrHideLobby(bool flag) {
    isShow = flag;
    ShowOrHideLobbyUIRoot(flag);
    ShowOrHideLobbyUICamera(flag);
    SetActive({eventSystem}, flag);
    if (flag) ScreenOrientationLandscapeLeft();
}

void CameraManager::FirstToLandscapeleft() {
    Screen::Wishes& wishes = Screen::Settings();
    // The allowed sides are set before auto-rotation is switched on, so that it starts with
    // portrait already ruled out.
    wishes.autorotateToLandscapeLeft = wishes.autorotateToLandscapeRight = true;
    wishes.autorotateToPortrait = wishes.autorotateToPortraitUpsideDown = false;
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    if (canvasScaler) canvasScaler->SetReferenceResolution(hengPing);
}

void CameraManager::ScreenOrientationLandscapeLeft() {
    const ScreenOrientation now = Screen::Orientation();
    if (now == ScreenOrientation::LandscapeLeft || now == ScreenOrientation::LandscapeRight) return;
    // From portrait the screen is first forced to landscape, then released to turn between the two
    // landscape sides. If auto-rotation is already on, only the limits and the resolution are set
    // again.
    if (now != ScreenOrientation::AutoRotation) Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    FirstToLandscapeleft();
}

void CameraManager::ScreenOrientationPortrait() {
    Screen::SetOrientation(ScreenOrientation::Portrait);
    if (canvasScaler) canvasScaler->SetReferenceResolution(shuPing);
}

}  // namespace torvane
