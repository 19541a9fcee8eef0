/*
 * Turns gestures into posted input events and runs the frames that handle them. A spot is reduced
 * to pixels when it is made, and longer gestures are chains of single pointer steps: a click takes
 * two frames, a drag `frames` + 3.
 */
#include "support/ui/ui_driver.h"

#include <glm/geometric.hpp>

#include "engine/canvas/event_system.h"

namespace torvane {
namespace {

using Kind = Input::PointerEvent::Kind;

const SceneObject& Require(const char* path) {
    const SceneObject* object = SceneObject::Find(path);
    if (!object) throw ArgumentException(std::string("There is no active object ") + path);
    return *object;
}

}  // namespace

Spot::Spot(const SceneObject& object) {
    // The centre is taken once, so a spot does not follow an object that moves later.
    const Canvas* canvas = Canvas::Of(object.GetTransform());
    pixels = ScreenBounds(object.GetRectTransform(), canvas ? canvas->EventCamera() : nullptr).Center();
}

Spot::Spot(const char* path) : Spot(Require(path)) {}

Canvas& UiDriver::MakeCanvas(std::string name) {
    if (!EventSystem::Current()) SceneObject::Create("EventSystem").AddComponent<EventSystem>();
    return SceneObject::Create(std::move(name)).AddComponent<Canvas>();
}

SceneObject& UiDriver::MakeRect(std::string name, const Component& parent, Rect area) {
    SceneObject& object = SceneObject::Create(std::move(name), &parent.GetTransform());
    RectTransform& rect = object.GetRectTransform();
    // With both anchors in the parent's corner the size delta is the size itself. The area {10,
    // 20, 100, 40} gives size (100, 40) and position (60, 40), which relies on a pivot in the
    // middle.
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({0, 0});
    rect.SetSizeDelta(area.Size());
    rect.SetAnchoredPosition(area.Center());
    return object;
}

void UiDriver::PointerDown(Spot at, int pointer) const {
    Input::Post(Input::PointerEvent{Kind::Down, at.pixels, pointer});
    runFrame();
}

void UiDriver::PointerMove(Spot to, int pointer) const {
    Input::Post(Input::PointerEvent{Kind::Move, to.pixels, pointer});
    runFrame();
}

void UiDriver::PointerUp(Spot at, int pointer) const {
    Input::Post(Input::PointerEvent{Kind::Up, at.pixels, pointer});
    runFrame();
}

void UiDriver::Type(std::string_view text) const {
    Input::Post(Input::TextEvent{std::string(text)});
    runFrame();
}

void UiDriver::Click(Spot at, int pointer) const {
    PointerDown(at, pointer);
    PointerUp(at, pointer);
}

void UiDriver::Drag(Spot from, Vector2 by, int frames) const {
    // Two pixels beyond the threshold, in whole pixels, so the drag has begun before `by` is
    // counted. `by` must not be zero, as it is normalized.
    const Vector2 begun = from.pixels + glm::round(glm::normalize(by) * (EventSystem::DragThreshold + 2));
    PointerDown(from);
    PointerMove(begun);
    // For (100, 0) in 4 frames the offsets are 25, 50, 75 and 100, so the release comes where the
    // last move ended.
    for (int frame = 1; frame <= frames; ++frame)
        PointerMove(begun + by * static_cast<float>(frame) / static_cast<float>(frames));
    PointerUp(begun + by);
}

void UiDriver::Scroll(Spot at, Vector2 notches) const {
    // The wheel event has no position of its own, so the pointer goes there first, within the same
    // frame.
    Input::Post(Input::PointerEvent{Kind::Move, at.pixels});
    Input::Post(Input::ScrollEvent{notches});
    runFrame();
}

void UiDriver::Press(KeyCode key) const {
    Input::Post(Input::KeyEvent{key, true});
    runFrame();
    Input::Post(Input::KeyEvent{key, false});
    runFrame();
}

}  // namespace torvane
