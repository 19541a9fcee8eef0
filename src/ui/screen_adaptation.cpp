/*
 * Fits cameras and rectangles to the display. What depends only on the device is set once in
 * `Start`. What can change while the game runs is compared or computed again in `Update`, so a
 * turned screen or a resized canvas is followed without any event. The sizes come from `Screen`,
 * or for the two chat components from the nearest canvas above them.
 */
#include "ui/screen_adaptation.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas.h"
#include "engine/render/camera.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

bool IsKnownNotchedPhone() {
    return (Application::Platform() == RuntimePlatform::IPhone && Screen::Size() == Vector2(1125, 2436)) ||
           (Application::Platform() == RuntimePlatform::Android && Screen::Size() == Vector2(1080, 2280));
}

std::optional<Vector2> CanvasSizeAround(const Component& component) {
    const Canvas* canvas = component.GetSceneObject().GetComponentInParent<Canvas>();
    if (!canvas) return std::nullopt;
    return canvas->GetRectTransform().GetRect().Size();
}

}  // namespace

void CheckSwitchScreen::Describe(Fields& fields) { fields("OffsetX", OffsetX); }

void CheckSwitchScreen::Update() {
    // An empty `lastSeen` equals no orientation, so the first update that finds a camera sets the
    // viewport. Without a camera it stays unrecorded and the next frame tries again.
    if (lastSeen == Screen::Orientation()) return;
    Camera* camera = GetComponent<Camera>();
    if (!camera) return;

    lastSeen = Screen::Orientation();
    // With the default 80 this is 80 / 2280, about 0.035 of the screen, so LandscapeRight leaves a
    // width of about 0.965.
    const float offsetRate = OffsetX / 2280;
    if (lastSeen == ScreenOrientation::LandscapeLeft) camera->rect = {offsetRate, 0, 1, 1};
    if (lastSeen == ScreenOrientation::LandscapeRight) camera->rect = {0, 0, 1 - offsetRate, 1};
    if (lastSeen == ScreenOrientation::Portrait) camera->rect = {0, offsetRate, 1, 1 - offsetRate};
}

void ScreenAdaptation::Describe(Fields& fields) { fields("offset", offset); }

void ScreenAdaptation::Start() {
    if (!IsKnownNotchedPhone()) return;
    for (Transform* child : GetTransform().Children()) {
        RectTransform* rect = child->AsRect();
        if (!rect) continue;
        const Vector2 min = rect->OffsetMin();
        // The smaller of the left and bottom offsets picks the axis, and a tie goes to the
        // vertical one. With both at 0 and an `offset` of 85, the bottom edge rises by 85 and the
        // top edge drops by 85.
        const Vector2 inset = min.x <= min.y ? Vector2(0, offset) : Vector2(offset, 0);
        rect->SetOffsetMin(min + inset);
        rect->SetOffsetMax(rect->OffsetMax() - inset);
    }
}

void SafeAreaPanel::Describe(Fields& fields) {
    fields("target", target);
    fields("offset", offset);
    fields("isP", isP);
}

void IphoneX::Describe(Fields& fields) {
    fields("rect", rect);
    fields("offset", offset);
    fields("isP", isP);
}

Rect SafeAreaUtils::Get() { return {0, 0, Screen::Size().x, Screen::Size().y}; }

void CameraUtil::Start() {
    // A 1125 by 2436 screen has an aspect of about 0.46 and gets 1.78, while 2280 by 1080 keeps
    // its 2.11.
    if (Camera* camera = GetComponent<Camera>())
        camera->SetAspect(std::max(Screen::Size().x / Screen::Size().y, 1.78f));
}

void chat_KeepW::Describe(Fields& fields) { fields("offset", offset); }

void chat_KeepW::Update() {
    if (const auto size = CanvasSizeAround(*this)) {
        // The shorter side loses its fraction before `offset` is taken off: a canvas of 1334.6 by
        // 750.4 gives a square of 745.
        GetRectTransform().SetSizeDelta(Vector2(std::trunc(std::min(size->x, size->y)) - static_cast<float>(offset)));
    }
}

void chat_changeWH::Update() {
    if (const auto size = CanvasSizeAround(*this)) GetRectTransform().SetSizeDelta({size->y, size->x});
}

}  // namespace torvane
