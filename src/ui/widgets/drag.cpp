/*
 * Carries pointer drags to script handlers and moves what is dragged. `UIForDrag` moves its own
 * object, `DragComponent` moves a copy of the image for each pointer, and `DragHelper` only
 * reports. `GDragEventDispatcher` adds to the reports a scroll view further up, which must get an
 * end for every begin. State kept for a running drag is therefore cleared both at its end and when
 * the component is disabled.
 */
#include "ui/widgets/drag.h"

#include "binding/marshal.h"
#include "engine/canvas/image.h"
#include "engine/canvas/scroll_view.h"
#include "engine/render/camera.h"
#include "engine/scene/fields.h"

namespace torvane {

void UIForDrag::OnBeginDrag(const EventData&) {
    if (isCanDrug) OnBeginDragHandler();
}

void UIForDrag::OnDrag(const EventData& event) {
    if (!isCanDrug) return;
    const auto found = ScreenPointToWorldPoint(GetTransform(), event.position, event.pressCamera.Get());
    if (found && selfCanMove) GetTransform().SetPosition(*found);
    // Without a world point the object stays where it is, and the handler still runs, with three
    // zeros.
    const Vector3 point = found.value_or(Vector3(0));
    OnDragHandler(point.x, point.y, point.z);
}

void UIForDrag::OnEndDrag(const EventData& event) {
    if (isCanDrug) OnEndDragHandler(event.position.x, event.position.y);
}

void UIForDrag::OnDrop(const EventData& event) {
    if (event.dragged && event.dragged->GetComponent<UIForDrag>()) OnDragDropHandler(event.dragged.Get());
}

void UIForDrag::Describe(Fields& fields) {
    fields("selfCanMove", selfCanMove);
    fields("matching", matching);
}

void DragListener::Awake() {
    drag = GetComponent<UIForDrag>();
    if (drag) return;
    drag = GetSceneObject().AddComponent<UIForDrag>();
    canvasGroup = GetSceneObject().GetOrAddComponent<CanvasGroup>();
    // Copies just the four handlers, those set on the listener before it awoke.
    static_cast<DragHandlers&>(*drag) = *this;
}

void DragListener::Set(LuaFunctionHandle DragHandlers::* which, LuaFunctionHandle handler) {
    this->*which = handler;
    // Before `Awake` there is no drag component yet; the handler then waits in the listener's own
    // field.
    if (drag) (*drag).*which = std::move(handler);
}

void DragComponent::OnBeginDrag(const EventData& event) {
    const auto* image = GetComponent<Image>();
    if (!canvas || !image) return;
    // Removes an icon this pointer may still have; overwriting its entry would leave that icon on
    // the canvas.
    OnEndDrag(event);

    SceneObject& icon = SceneObject::Create("icon", &canvas->GetTransform());
    auto& copy = icon.AddComponent<Image>();
    copy.SetSprite(image->GetSprite());
    copy.SetNativeSize();
    // Otherwise the icon itself would lie under the pointer and hide what is hovered.
    icon.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    m_DraggingIcons[event.pointerId] = {icon, dragOnSurfaces ? GetRectTransform() : canvas->GetRectTransform()};
    OnDrag(event);
}

void DragComponent::OnDrag(const EventData& event) {
    const auto found = m_DraggingIcons.find(event.pointerId);
    if (found == m_DraggingIcons.end()) return;
    auto& [icon, plane] = found->second;
    // With nothing hovered, the last plane stays in use.
    if (dragOnSurfaces && event.hovered) plane = event.hovered->GetRectTransform();
    if (!icon || !plane) return;
    if (const auto point = ScreenPointToWorldPoint(*plane, event.position, event.pressCamera.Get())) {
        icon->GetTransform().SetPosition(*point);
        icon->GetTransform().SetRotation(plane->Rotation());
    }
}

void DragComponent::OnEndDrag(const EventData& event) {
    // Takes the entry out of the map; for a pointer without an icon nothing happens.
    if (const auto entry = m_DraggingIcons.extract(event.pointerId)) Destroy(entry.mapped().object.Get());
}

// A component that is off hears no end of its drags.
void DragComponent::OnDisable() {
    for (const auto& [pointer, icon] : std::exchange(m_DraggingIcons, {})) Destroy(icon.object.Get());
}

void DragComponent::Describe(Fields& fields) {
    fields("canvas", canvas);
    fields("dragOnSurfaces", dragOnSurfaces);
}

void DragHelper::OnBeginDrag(const EventData&) { DragBegin(&GetSceneObject()); }
void DragHelper::OnDrag(const EventData&) { Drag(&GetSceneObject()); }
void DragHelper::OnEndDrag(const EventData&) { DragEnd(&GetSceneObject()); }

void GDragEventDispatcher::Start() {
    // The search starts at the parent, so a scroll view on this very object is passed over.
    const Transform* parent = GetTransform().Parent();
    anotherScrollRect = parent ? parent->GetSceneObject().GetComponentInParent<ScrollView>() : nullptr;
    if (anotherScrollRect) thisRaycast = GetComponent<Image>();
}

void GDragEventDispatcher::OnBeginDrag(const EventData& event) {
    running = event;
    if (anotherScrollRect) anotherScrollRect->OnBeginDrag(event);
    if (thisRaycast) thisRaycast->SetRaycastTarget(false);
    DragHelper::OnBeginDrag(event);
}

void GDragEventDispatcher::OnDrag(const EventData& event) {
    if (anotherScrollRect) anotherScrollRect->OnDrag(event);
    DragHelper::OnDrag(event);
}

void GDragEventDispatcher::OnEndDrag(const EventData& event) {
    // Before the handler, which may hide this object: `OnDisable` then finds no running drag and
    // does not end it twice.
    Release(event);
    DragHelper::OnEndDrag(event);
}

// A list may hide or destroy the cell that is being dragged; the scroll view must not stay gripped.
void GDragEventDispatcher::OnDisable() {
    // Passes a copy, because `Release` resets `running` before it uses the event.
    if (running) Release(EventData(*running));
}

void GDragEventDispatcher::Release(const EventData& event) {
    running.reset();
    if (anotherScrollRect) anotherScrollRect->OnEndDrag(event);
    if (thisRaycast) thisRaycast->SetRaycastTarget(true);
}

}  // namespace torvane
