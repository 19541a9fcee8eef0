#pragma once

#include "engine/scene/scene_object.h"

namespace torvane {

class Camera;
class CanvasScaler;

// The canvases, cameras and layers of the scene, and the switch between landscape and portrait. It is made on first
// use, when it finds them by their paths and locks the screen to landscape. What the scene lacks stays null.
class CameraManager {
public:
    static constexpr Vector2 hengPing{1920, 1080};
    static constexpr Vector2 shuPing{1080, 1920};

    CameraManager();
    static CameraManager& Instance();

    const Ref<SceneObject> LobbyUIRoot, LobbyUICamera;        // "Canvas" and its camera
    const Ref<SceneObject> LobbyCenUIRoot, LobbyCenUICamera;  // "CenterCanvas" and its camera
    const Ref<SceneObject> TopCanvas, TopCanvasCamera;
    const Ref<Transform> LobbyUICameraTransform, TopCanvasTransform, TopCameraTransform;
    const Ref<Camera> UICamera, TopCamera;

    // Where panels go, from the back to the front.
    const Ref<Transform> BottomCanvas, CenterCanvas, Alert1, Alert2, Alert3, TopContainer;

    bool IsShow() const { return isShow; }
    // The two lobby canvases, their cameras, and all of those with the event system. Showing all returns to landscape.
    void ShowOrHideLobbyUIRoot(bool flag);
    void ShowOrHideLobbyUICamera(bool flag);
    void ShowOrHideLobby(bool flag);

    // Only the top canvas follows with its reference resolution.
    void FirstToLandscapeleft();
    void ScreenOrientationLandscapeLeft();
    void ScreenOrientationPortrait();

private:
    const Ref<SceneObject> eventSystem;
    const Ref<CanvasScaler> canvasScaler;
    bool isShow = true;
};

}  // namespace torvane
