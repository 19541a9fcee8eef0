/*
 * Checks how cameras and interface panels follow the screen's size, orientation and platform. The
 * tests set up a simulated screen, attach the component in question to new objects, run frames so
 * that it can react, and compare viewports, offsets or sizes with exact numbers. The last test
 * instead calls the camera registry directly, in a scene where it has made no camera.
 */
#include "engine/render/camera.h"
#include "support/ui/ui_driver.h"
#include "ui/camera_manager.h"
#include "ui/screen_adaptation.h"

namespace torvane {
namespace {

using Adaptation = WithUi<EngineTest>;

TEST_F(Adaptation, TheViewportAvoidsTheNotchAndIsNeverEmpty) {
    Camera& camera = SceneObject::Create().AddComponent<Camera>();
    camera.GetSceneObject().AddComponent<CheckSwitchScreen>().OffsetX = 570;
    // The offset comes out as a quarter of the view, and the orientation decides which side gives
    // way: LandscapeLeft only raises the first number to 0.25, while Portrait sets the second to
    // 0.25 and the fourth to 0.75. One camera goes through the rows, so each viewport must replace
    // the last and not add to it.
    const std::pair<ScreenOrientation, Rect> rows[] = {
        {ScreenOrientation::LandscapeLeft, {0.25f, 0, 1, 1}},
        {ScreenOrientation::LandscapeRight, {0, 0, 0.75f, 1}},
        {ScreenOrientation::PortraitUpsideDown, {0, 0, 0.75f, 1}},
        {ScreenOrientation::Portrait, {0, 0.25f, 1, 0.75f}},
    };
    for (const auto& [orientation, viewport] : rows) {
        Screen::SetOrientation(orientation);
        Step();
        EXPECT_EQ(camera.rect, viewport) << static_cast<int>(orientation);
    }
}

TEST_F(Adaptation, OnlyTheKnownPhonesInsetTheirChildren) {
    const std::tuple<RuntimePlatform, int, int, float> rows[] = {{RuntimePlatform::Android, 1080, 2280, 85},
                                                                 {RuntimePlatform::IPhone, 1125, 2436, 85},
                                                                 {RuntimePlatform::Android, 2280, 1080, 0},
                                                                 {RuntimePlatform::IPhone, 1080, 2280, 0}};
    for (const auto& [platform, width, height, inset] : rows) {
        Restart(platform);
        Screen::Resize(width, height);
        Transform& panel = SceneObject::Create().AddComponent<ScreenAdaptation>().GetTransform();
        const Transform& plain = SceneObject::Create("plain", &panel).GetTransform();
        const RectTransform& tall = CreateStretched("tall", panel).GetRectTransform();
        RectTransform& wide = CreateStretched("wide", panel).GetRectTransform();
        // Apart from its name, only this left offset sets the child apart from `tall`, and it
        // turns the inset from vertical to horizontal: 85 gives (86, 0) and (-85, 0) here, but (0,
        // 85) and (0, -85) for `tall`.
        wide.SetOffsetMin({1, 0});
        Step(2);
        EXPECT_EQ(Vector4(tall.OffsetMin(), tall.OffsetMax()), Vector4(0, inset, 0, -inset));
        EXPECT_EQ(Vector4(wide.OffsetMin(), wide.OffsetMax()), Vector4(1 + inset, 0, -inset, 0));
        EXPECT_FALSE(plain.AsRect());
    }
}

TEST_F(Adaptation, SafeAreaComponentsLeaveTheirPanelAloneEvenOnANotchedPhone) {
    Restart(RuntimePlatform::IPhone);
    Screen::Resize(1125, 2436);
    SceneObject& original = CreateStretched("panel", MakeCanvas().GetTransform());
    original.AddComponent<IphoneX>();
    original.AddComponent<SafeAreaPanel>();
    SceneObject& panel = Instantiate(original, original.GetTransform().Parent());
    Step();
    // The call comes after a frame has run and acts on the copy, so the bounds must hold for a
    // cloned component too.
    panel.GetComponent<SafeAreaPanel>()->ApplySafeArea();
    EXPECT_EQ(ScreenBounds(panel.GetRectTransform(), nullptr), SafeAreaUtils::Get());
}

TEST_F(Adaptation, ChatPanelsFollowTheCanvasAndACameraKeepsItsLeastAspect) {
    Screen::Resize(1024, 768);
    Canvas& canvas = MakeCanvas();
    const RectTransform& square = MakeRect("square", canvas, {}).AddComponent<chat_KeepW>().GetRectTransform();
    const RectTransform& turned = MakeRect("turned", canvas, {}).AddComponent<chat_changeWH>().GetRectTransform();
    const Camera& camera = SceneObject::Create().AddComponent<CameraUtil>().GetSceneObject().AddComponent<Camera>();
    SceneObject::Create("outside any canvas").AddComponent<chat_KeepW>();
    Step();
    Screen::Resize(1920, 1080);
    Step(2);
    EXPECT_EQ(square.SizeDelta(), Vector2(1075));
    EXPECT_EQ(turned.SizeDelta(), Vector2(1080, 1920));
    // 1920 / 1080 is about 1.7778, just under the minimum, so the exact 1.78 shows the limit at
    // work and not the screen's own ratio.
    EXPECT_EQ(camera.Aspect(), 1.78f);
}

TEST_F(Adaptation, TheRegistryLocksLandscapeEvenInASceneThatLacksEverything) {
    CameraManager& manager = CameraManager::Instance();
    manager.ShowOrHideLobby(true);
    EXPECT_FALSE(manager.TopCamera || Screen::Settings().autorotateToPortrait);
    // Landscape is kept by ruling out rotation to portrait, not by a fixed orientation.
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::AutoRotation);
}

}  // namespace
}  // namespace torvane
