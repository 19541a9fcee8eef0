/*
 * Keeps a graphic's mesh current and tells the canvas batch what to draw again. A change to the
 * shape or colour marks the mesh dirty and queues the graphic with CanvasSystem; Rebuild then
 * fills the mesh anew and lets the object's enabled modifiers alter it. A change of tint or
 * position refreshes only this graphic in the batch, while a new material invalidates the batch.
 * Batch() goes by drawnBy and gives null while that is empty.
 */
#include "engine/canvas/graphic.h"

#include "base/scope_exit.h"
#include "engine/canvas/canvas_batch.h"
#include "engine/canvas/canvas_system.h"
#include "engine/render/material.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"

namespace torvane {

void Graphic::SetColor(Color value) { Change(color, value); }

void Graphic::SetTint(Color value) {
    if (std::exchange(tint, value) == value) return;
    if (CanvasBatch* batch = Batch()) batch->Refresh(*this);
}

void Graphic::SetMaterial(std::shared_ptr<Material> value) {
    material = std::move(value);
    SetMaterialDirty();
}

Canvas* Graphic::GetCanvas() const { return Canvas::Of(GetTransform()); }

CanvasBatch* Graphic::Batch() const {
    const Canvas* canvas = drawnBy.Get();
    return canvas ? canvas->batch.get() : nullptr;
}

void Graphic::SetVerticesDirty() { QueueRebuild(); }

void Graphic::SetMaterialDirty() {
    if (CanvasBatch* batch = Batch()) batch->Invalidate();
}

void Graphic::QueueRebuild() {
    // The enabled test must come first: a flag raised on a disabled graphic, which is not queued,
    // would make every later request return here.
    if (!IsActiveAndEnabled() || std::exchange(meshDirty, true)) return;
    Slot<CanvasSystem>().QueueRebuild(*this);
}

void Graphic::Rebuild() {
    // Cleared before the mesh is filled, so that a change made by a script meanwhile can queue
    // another rebuild.
    meshDirty = false;
    const Canvas* canvas = GetCanvas();
    builtAtScale = canvas ? canvas->scaleFactor : 0;
    if (!canvas || !IsActiveAndEnabled()) return;

    // Also when a script fails half way: the canvas must know how large the mesh now is.
    const ScopeExit announce([this, hadPictures = !mesh.pictures.empty()] {
        if (hadPictures || !mesh.pictures.empty()) SetMaterialDirty();
        if (CanvasBatch* batch = Batch()) batch->Refresh(*this);
    });
    ++Slot<CanvasSystem>().statistics.meshesBuilt;
    mesh.vertices.clear();
    mesh.pictures.clear();
    OnPopulateMesh(mesh);
    if (IsDestroyed()) return;
    for (const auto& component : GetSceneObject().Components()) {
        auto* modifier = dynamic_cast<MeshModifier*>(component.get());
        if (modifier && component->IsActiveAndEnabled()) modifier->ModifyMesh(mesh);
    }
}

void Graphic::OnPopulateMesh(UIMesh& target) {
    target.Add(MakeQuad(GetRectTransform().GetRect(), {0, 0, 1, 1}, color));
}

void Graphic::OnAttach() { GetRectTransform(); }

void Graphic::OnEnable() {
    Canvas::Invalidate(GetTransform());
    SetVerticesDirty();
}

void Graphic::OnDisable() {
    // Finds the batch through drawnBy, so it has to run before that is cleared.
    SetMaterialDirty();
    drawnBy = nullptr;
}

void Graphic::OnTransformMoved() {
    if (CanvasBatch* batch = Batch()) batch->Refresh(*this);
}

void Graphic::OnParentChanged() {
    // This reaches the canvas that drew the graphic so far; the lines below reach the one it now
    // stands under.
    SetMaterialDirty();
    const Canvas* canvas = GetCanvas();
    if (!canvas) return;
    canvas->batch->Invalidate();
    if (canvas->scaleFactor != builtAtScale) QueueRebuild();
}

void Graphic::Describe(Fields& fields) {
    fields("color", color);
    fields("material", material);
    fields("raycastTarget", raycastTarget);
}

void MeshEffect::Invalidate() const {
    if (auto* graphic = GetComponent<Graphic>()) graphic->SetVerticesDirty();
}

}  // namespace torvane
