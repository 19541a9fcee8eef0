/*
 * Tracks whether a control is pressed, hovered and able to take input, and shows that as a tint on
 * its target graphic. The event handlers set a flag and leave the choice of tint to ShowState, so
 * a change to anything it reads must be followed by a call to it.
 */
#include "engine/canvas/selectable.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/event_system.h"
#include "engine/scene/fields.h"

namespace torvane {

void Selectable::SetInteractable(bool value) {
    interactable = value;
    ShowState();
}

bool Selectable::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    // Starts at the control's own object, so a group there counts too; a disabled group is passed
    // over.
    for (const Transform* at = &GetTransform(); at; at = at->Parent()) {
        const auto* group = at->GetComponent<CanvasGroup>();
        if (group && group->Enabled() && !group->Interactable()) return false;
    }
    return true;
}

void Selectable::SetTargetGraphic(Graphic* value) {
    // The old graphic would otherwise keep the tint of the last state.
    if (targetGraphic) targetGraphic->SetTint(Color::White());
    targetGraphic = value;
    ShowState();
}

void Selectable::Select() {
    if (EventSystem* system = EventSystem::Current()) system->SetSelected(&GetSceneObject());
}

void Selectable::OnPointerDown(const EventData&) {
    pointerDown = true;
    ShowState();
}

void Selectable::OnPointerUp(const EventData&) {
    pointerDown = false;
    ShowState();
}

void Selectable::OnPointerEnter(const EventData&) {
    pointerInside = true;
    ShowState();
}

void Selectable::OnPointerExit(const EventData&) {
    pointerInside = false;
    ShowState();
}

void Selectable::OnEnable() {
    if (!targetGraphic.WasSet()) targetGraphic = GetComponent<Graphic>();
    ShowState();
}

void Selectable::OnDisable() {
    // Forgets the pointer, so that the control does not come back looking pressed or hovered.
    pointerDown = pointerInside = false;
    if (targetGraphic) targetGraphic->SetTint(Color::White());
}

void Selectable::ShowState() {
    if (!targetGraphic || !IsActiveAndEnabled()) return;
    const Color idle = pointerInside ? tints.highlighted : tints.normal;
    // Disabled goes before pressed, and pressed before highlighted.
    targetGraphic->SetTint(!IsInteractable() ? tints.disabled : pointerDown ? tints.pressed : idle);
}

void Selectable::Tints::Describe(Fields& fields) {
    fields("normal", normal);
    fields("highlighted", highlighted);
    fields("pressed", pressed);
    fields("disabled", disabled);
}

void Selectable::Describe(Fields& fields) {
    fields("interactable", interactable);
    fields("targetGraphic", targetGraphic);
    fields("tints", tints);
}

}  // namespace torvane
