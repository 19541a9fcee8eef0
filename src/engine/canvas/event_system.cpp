/*
 * Turns the frame's pointer, scroll and key input into calls on the receiver components of scene
 * objects. For each pointer event, Take casts a ray through the canvases, updates what is hovered,
 * and then presses, drags or releases; the state between events is kept per pointer. ReceiverOf
 * picks the object that gets an event, and Send hands it to the running receivers on that object.
 * Handlers may change the scene or the selection, so state is mostly updated before they are
 * called and held through checked references.
 */
#include "engine/canvas/event_system.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <memory_resource>
#include <tuple>

#include "base/log.h"
#include "engine/canvas/canvas_system.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

template <class R>
R* AsReceiver(Component& component) {
    return component.IsActiveAndEnabled() ? dynamic_cast<R*>(&component) : nullptr;
}

// The object itself or the nearest one above it that receives such events.
template <class R>
SceneObject* ReceiverOf(const SceneObject* object) {
    for (const Transform* at = IsAlive(object) ? &object->GetTransform() : nullptr; at; at = at->Parent()) {
        for (const auto& component : at->GetSceneObject().Components()) {
            if (AsReceiver<R>(*component)) return &at->GetSceneObject();
        }
    }
    return nullptr;
}

template <class R>
void Send(const SceneObject* object, void (R::*handler)(const EventData&), const EventData& event) {
    if (!IsAlive(object)) return;
    // A copy, as a handler may add and destroy components; on the stack, as the selected object is told in every frame.
    std::array<Component*, 16> storage;
    // Up to 16 pointers fit in the local storage; for more, the arena turns to the default memory
    // resource.
    std::pmr::monotonic_buffer_resource arena(storage.data(), sizeof storage);
    std::pmr::vector<Component*> components(&arena);
    components.reserve(object->Components().size());
    for (const auto& component : object->Components()) components.push_back(component.get());
    for (Component* component : components) {
        // Whether a component is running is asked just before its call, so one that an earlier
        // handler disabled is passed over.
        if (R* receiver = AsReceiver<R>(*component)) Log::Guard([&] { (receiver->*handler)(event); });
    }
}

bool Covers(const Graphic& graphic, Vector2 point, const Camera* camera) {
    const RectTransform& rect = graphic.GetRectTransform();
    const Vector3 scale = rect.LossyScale();
    // A rectangle scaled to nothing has no area to hit, and its scale cannot be undone to get a
    // local point.
    if (scale.x == 0 || scale.y == 0) return false;
    const auto local = ScreenPointToLocalPoint(rect, point, camera);
    return local && rect.GetRect().Contains(*local) && graphic.IsSolidAt(*local);
}

// Searches in the reverse of the drawing order: the last child first, and the object's own graphic
// after all its children. A disabled canvas, a group that lets rays through or a mask that misses
// the point rules out the whole subtree.
SceneObject* TopmostIn(const Transform& transform, Vector2 point, const Camera* camera) {
    SceneObject& object = transform.GetSceneObject();
    if (!object.ActiveSelf()) return nullptr;
    const Graphic* target = nullptr;
    for (const auto& component : object.Components().subspan(1)) {
        if (!component->IsActiveAndEnabled()) {
            if (dynamic_cast<const Canvas*>(component.get())) return nullptr;
        } else if (const auto* group = dynamic_cast<const CanvasGroup*>(component.get())) {
            if (!group->BlocksRaycasts()) return nullptr;
        } else if (dynamic_cast<const RectMask*>(component.get())) {
            if (!ScreenBounds(object.GetRectTransform(), camera).Contains(point)) return nullptr;
        } else if (const auto* graphic = dynamic_cast<const Graphic*>(component.get())) {
            if (graphic->RaycastTarget()) target = graphic;
        }
    }
    const auto children = transform.Children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (SceneObject* hit = TopmostIn(**child, point, camera)) return hit;
    }
    return target && Covers(*target, point, camera) ? &object : nullptr;
}

}  // namespace

struct EventSystem::Registry {
    Registry() {
        Slot<CanvasSystem>();  // so that the canvases fit the screen before any ray is cast
        // Only the system that was enabled first handles input; the next one takes over when it is
        // disabled.
        Engine::Current().On(Phase::Events, [this] {
            if (!running.empty()) running.front()->Process();
        });
    }

    std::vector<EventSystem*> running;
};

EventSystem* EventSystem::Current() {
    const auto& running = Slot<Registry>().running;
    return running.empty() ? nullptr : running.front();
}

EventSystem::Hit EventSystem::Raycast(Vector2 screenPoint) {
    Hit best;
    std::tuple<bool, float, int> bestRank;
    for (const Canvas* canvas : Slot<CanvasSystem>().Canvases()) {
        if (&canvas->Root() != canvas) continue;
        Camera* camera = canvas->EventCamera();
        // A camera that is off or draws into a texture shows nothing at this point of the screen.
        if (camera && (!camera->IsActiveAndEnabled() || camera->targetTexture)) continue;
        if (camera && !camera->PixelRect().Contains(screenPoint)) continue;
        // Compared from left to right: any overlay beats any camera, then depth decides, then
        // sorting order. So (true, 0, 0) beats (false, 5, 9). On a tie the canvas that was enabled
        // later wins. A canvas without a hit leaves the result as it is, so lower ones can still
        // be found.
        const std::tuple rank(!camera, camera ? camera->depth : 0, canvas->SortingOrder());
        if (best.object && rank < bestRank) continue;
        if (SceneObject* object = TopmostIn(canvas->GetTransform(), screenPoint, camera)) {
            best = {object, camera};
            bestRank = rank;
        }
    }
    return best;
}

void EventSystem::SetSelected(SceneObject* object) {
    SceneObject* previous = selected.Get();
    if (previous == object) return;
    // Set before anyone is told, so that handlers see the new selection. If OnDeselect selects
    // something else, that inner call has done its own telling, and the check below keeps the
    // outdated OnSelect from being sent.
    selected = object;
    Send(previous, &SelectReceiver::OnDeselect, {});
    if (selected.Get() == object) Send(object, &SelectReceiver::OnSelect, {});
}

void EventSystem::OnEnable() { Slot<Registry>().running.push_back(this); }

void EventSystem::OnDisable() {
    std::erase(Slot<Registry>().running, this);
    interrupted = true;
}

void EventSystem::Process() {
    // The releases that came while it was off are gone: end what they would have ended, without a click or a drop.
    if (std::exchange(interrupted, false)) {
        // With nothing under the pointer, Release can find neither a click nor a drop target, but
        // still sends the up and the end of the drag.
        for (auto& [id, pointer] : pointers) Release(pointer, nullptr);
    }

    for (const Input::Event& event : Input::Events()) {
        // A handler may have disabled this system, and then the rest of the events is left alone.
        if (!IsActiveAndEnabled()) return;
        if (const auto* pointer = std::get_if<Input::PointerEvent>(&event)) {
            Take(*pointer);
        } else if (const auto* scroll = std::get_if<Input::ScrollEvent>(&event)) {
            EventData data{.position = Input::MousePosition(), .scrollDelta = scroll->delta};
            data.hovered = Raycast(data.position).object;
            Send(ReceiverOf<ScrollReceiver>(data.hovered.Get()), &ScrollReceiver::OnScroll, data);
        }
    }

    // A handler that moves the selection on must not hand the same keys to the next object.
    const Ref<SceneObject> keyed = selected;
    Send(keyed.Get(), &SelectReceiver::OnUpdateSelected, {});
    if (Input::GetKeyDown(KeyCode::Return) && selected == keyed) Send(keyed.Get(), &SelectReceiver::OnSubmit, {});
}

void EventSystem::Take(const Input::PointerEvent& event) {
    using Kind = Input::PointerEvent::Kind;
    const auto [entry, isNew] = pointers.try_emplace(event.pointer);
    Pointer& pointer = entry->second;
    // A second press without a release between them means that the release was lost, so the old
    // press ends without a click. If nothing is held, this does nothing.
    if (event.kind == Kind::Down) Release(pointer, nullptr);

    pointer.data.pointerId = event.pointer;
    // A new pointer has no earlier position to measure from.
    pointer.data.delta = isNew ? Vector2(0) : event.position - pointer.data.position;
    pointer.data.position = event.position;
    const Hit hit = Raycast(event.position);
    Hover(pointer, hit.object);
    if (event.kind == Kind::Down) return Press(pointer, hit);
    // A release also goes through here, so a drag reaches the final position before it ends.
    Drag(pointer);
    if (event.kind != Kind::Up) return;

    Release(pointer, hit.object);
    if (event.pointer == Input::MousePointer) return;
    // Only the mouse goes on hovering after a release. Other pointers leave what they were over
    // and are forgotten, so their next event starts afresh.
    Hover(pointer, nullptr);
    pointers.erase(entry);
}

void EventSystem::Hover(Pointer& pointer, SceneObject* object) {
    if (pointer.data.hovered == Ref(object)) return;
    pointer.data.hovered = object;
    std::vector<Ref<SceneObject>> now;
    for (const Transform* at = IsAlive(object) ? &object->GetTransform() : nullptr; at; at = at->Parent()) {
        now.emplace_back(at->GetSceneObject());
    }
    // The chain holds the hovered object and all its ancestors. Going from one button to another
    // on the same panel sends an exit to the first and an enter to the second, while the panel
    // hears nothing.
    const auto before = std::exchange(pointer.entered, now);
    const auto tell = [&](const auto& objects, const auto& except, auto handler) {
        for (const auto& each : objects) {
            if (std::ranges::find(except, each) == except.end()) Send(each.Get(), handler, pointer.data);
        }
    };
    tell(before, now, &HoverReceiver::OnPointerExit);
    tell(now, before, &HoverReceiver::OnPointerEnter);
}

void EventSystem::Press(Pointer& pointer, const Hit& hit) {
    EventData& data = pointer.data;
    pointer.down = true;
    pointer.clickable = ReceiverOf<ClickReceiver>(hit.object);
    data.delta = Vector2(0);
    data.pressPosition = data.position;
    data.pressCamera = hit.camera;
    data.pressed = ReceiverOf<PressReceiver>(hit.object);
    // An object that only takes clicks still counts as pressed.
    if (!data.pressed) data.pressed = pointer.clickable;
    data.dragged = ReceiverOf<DragReceiver>(hit.object);

    // A press on something that cannot be selected clears the selection, as the receiver is then
    // null.
    SetSelected(ReceiverOf<SelectReceiver>(hit.object));
    Send(data.pressed.Get(), &PressReceiver::OnPointerDown, data);
    Send(data.dragged.Get(), &DragReceiver::OnPotentialDrag, data);
}

void EventSystem::Drag(Pointer& pointer) {
    EventData& data = pointer.data;
    if (!pointer.down || !data.dragged || data.delta == Vector2(0)) return;
    if (!data.dragging) {
        if (glm::distance(data.position, data.pressPosition) < DragThreshold) return;
        data.dragging = true;
        Send(data.dragged.Get(), &DragReceiver::OnBeginDrag, data);
        // When another object takes the drag, such as a scroll view around a button, the button
        // gets its up at once and loses its click. An object that drags itself stays pressed and
        // can still be clicked.
        if (data.pressed != data.dragged) {
            Send(data.pressed.Get(), &PressReceiver::OnPointerUp, data);
            data.pressed = pointer.clickable = nullptr;
        }
    }
    Send(data.dragged.Get(), &DragReceiver::OnDrag, data);
}

// Sends the up first, then a click or a drop, then the end of the drag. The pointer's objects are
// cleared last, so a drop handler can still see what was dragged. A click needs the release to
// lead to the same receiver as the press; a drop is tried only when there is no click.
void EventSystem::Release(Pointer& pointer, SceneObject* over) {
    if (!std::exchange(pointer.down, false)) return;
    EventData& data = pointer.data;
    Send(data.pressed.Get(), &PressReceiver::OnPointerUp, data);
    if (pointer.clickable && pointer.clickable.Get() == ReceiverOf<ClickReceiver>(over)) {
        Send(pointer.clickable.Get(), &ClickReceiver::OnPointerClick, data);
    } else if (data.dragging) {
        Send(ReceiverOf<DropReceiver>(over), &DropReceiver::OnDrop, data);
    }
    if (data.dragging) Send(data.dragged.Get(), &DragReceiver::OnEndDrag, data);
    data.pressed = data.dragged = pointer.clickable = nullptr;
    data.dragging = false;
}

}  // namespace torvane
