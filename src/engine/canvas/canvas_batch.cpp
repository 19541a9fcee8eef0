/*
 * Turns the graphics below an outermost canvas into one list of vertices and draws it as runs that
 * share material, texture and clip. Gather walks the tree while Add and Extend lay out entries and
 * runs, and Write then fills in the vertices. Afterwards Refresh marks single entries stale and
 * Update rewrites only those, until the batch is made invalid and all is gathered again. Draw uses
 * what the last Update left, so Update has to run before it.
 */
#include "engine/canvas/canvas_batch.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/material.h"

namespace torvane {
namespace {

uint32_t CountVertices(const UIMesh& mesh) {
    return static_cast<uint32_t>(mesh.vertices.size() + 4 * mesh.pictures.size());
}

// Six indices stand for each quad.
uint32_t ToIndices(uint32_t vertices) { return vertices / 4 * 6; }

}  // namespace

CanvasBatch::CanvasBatch(Canvas& canvas, CanvasStatistics& statistics)
    : canvas(canvas), statistics(statistics), mesh(std::make_shared<Mesh>()) {}

// A graphic keeps the entry number of its last gathering, which may be out of date or belong to
// another canvas, so both range and pointer are checked before the entry is used.
void CanvasBatch::Refresh(const Graphic& graphic) {
    if (!valid || graphic.batchEntry >= entries.size()) return;
    Entry& entry = entries[graphic.batchEntry];
    if (entry.graphic != &graphic) return;
    // With another count all later entries would have to shift, so patching in place cannot do.
    if (entry.vertexCount != CountVertices(graphic.mesh)) return Invalidate();
    if (!std::exchange(entry.stale, true)) staleEntries.push_back(graphic.batchEntry);
}

void CanvasBatch::Update() {
    if (valid && staleEntries.empty()) return;
    const Matrix4 worldToCanvas = canvas.GetTransform().WorldToLocal();
    if (valid) {
        for (const uint32_t index : staleEntries) {
            Entry& entry = entries[index];
            entry.stale = false;
            Write(entry, worldToCanvas, mesh->EditVertices(entry.firstVertex, entry.vertexCount).data());
        }
    } else {
        entries.clear();
        runs.clear();
        clips.clear();
        vertexCount = 0;
        // A canvas inside another one gathers nothing and gets an empty mesh, as the walk of the
        // outer one covers its graphics.
        if (&canvas.Root() == &canvas) Gather(canvas.GetTransform(), 1, -1);
        vertices.resize(vertexCount);
        for (const Entry& entry : entries) Write(entry, worldToCanvas, vertices.data() + entry.firstVertex);
        mesh->SetQuads(vertices);
        valid = true;
        ++statistics.batchesBuilt;
    }
    // After a full gathering, numbers left here would point into the old list.
    staleEntries.clear();
}

// Parents come before children, and siblings in their order, so that what comes later lies on top.
// Alpha is multiplied on the way down: a group of 0.5 inside one of 0.5 gives 0.25.
void CanvasBatch::Gather(const Transform& transform, float alpha, int clip) {
    const SceneObject& object = transform.GetSceneObject();
    if (!object.ActiveSelf()) return;

    Graphic* graphic = nullptr;
    const RectMask* mask = nullptr;
    for (const auto& component : object.Components().subspan(1)) {
        if (!component->IsActiveAndEnabled()) {
            if (dynamic_cast<const Canvas*>(component.get())) return;
        } else if (const auto* group = dynamic_cast<const CanvasGroup*>(component.get())) {
            alpha *= group->Alpha();
        } else if (const auto* found = dynamic_cast<const RectMask*>(component.get())) {
            mask = found;
        } else if (!graphic) {
            graphic = dynamic_cast<Graphic*>(component.get());
        }
    }
    if (alpha <= 0) return;

    // The new clip is set only after this, so a mask's own graphic is cut by the outer mask alone.
    if (graphic && (!mask || mask->ShowMaskGraphic())) Add(*graphic, alpha, clip);
    if (mask) {
        clips.push_back({mask->GetRectTransform(), clip, {}});
        clip = static_cast<int>(clips.size()) - 1;
    }
    for (const Transform* child : transform.Children()) Gather(*child, alpha, clip);
}

void CanvasBatch::Add(Graphic& graphic, float alpha, int clip) {
    graphic.drawnBy = canvas;
    graphic.batchEntry = static_cast<uint32_t>(entries.size());
    // Here vertexCount is still the graphic's first vertex; Extend moves it on. With 8 mesh
    // vertices and two pictures from 100 on, the parts start at 100, 108 and 112, in the order in
    // which Write fills them.
    entries.push_back({&graphic, vertexCount, CountVertices(graphic.mesh), alpha, false});

    if (const auto count = static_cast<uint32_t>(graphic.mesh.vertices.size())) {
        auto material = graphic.material ? graphic.material : graphic.DefaultMaterial();
        Extend({std::move(material), graphic.MainTexture(), clip, vertexCount, count});
    }
    for (const auto& picture : graphic.mesh.pictures) Extend({nullptr, picture.texture, clip, vertexCount, 4});
}

// Only the last run can grow: joining an earlier one would change what lies on top.
void CanvasBatch::Extend(Run run) {
    vertexCount += run.vertexCount;
    Run* last = runs.empty() ? nullptr : &runs.back();
    if (last && last->material == run.material && last->texture == run.texture && last->clip == run.clip) {
        last->vertexCount += run.vertexCount;
    } else {
        runs.push_back(std::move(run));
    }
}

void CanvasBatch::Write(const Entry& entry, const Matrix4& worldToCanvas, Vertex* target) const {
    const Graphic& graphic = *entry.graphic;
    const Matrix4 matrix = worldToCanvas * graphic.GetTransform().LocalToWorld();
    const Color tint = graphic.tint * Color{1, 1, 1, entry.alpha};
    const auto writeQuad = [&](const UIVertex* corners) {
        uint8_t opacity = 0;
        for (int i = 0; i < 4; ++i) {
            const UIVertex& corner = corners[i];
            target[i] = {TransformPoint(matrix, corner.position), ToColor32(corner.color * tint), corner.uv0,
                         corner.uv1};
            // Stays zero only if all four corners are fully transparent. Such a quad shrinks to a
            // point but keeps its four vertices, so no offset changes.
            opacity |= target[i].color.a;
        }
        // Invisible graphics that only catch the pointer are often as large as the screen, and blending them is dear.
        if (opacity == 0) std::fill_n(target + 1, 3, target[0]);
        target += 4;
    };
    for (size_t i = 0; i < graphic.mesh.vertices.size(); i += 4) writeQuad(&graphic.mesh.vertices[i]);
    for (const auto& picture : graphic.mesh.pictures) writeQuad(picture.quad.data());
}

Placement CanvasBatch::GetPlacement() const {
    const Camera* camera = canvas.EventCamera();
    return {.overlay = !camera,
            .camera = camera,
            .layer = canvas.GetSceneObject().Layer(),
            .sortingOrder = canvas.SortingOrder(),
            .position = canvas.GetTransform().Position()};
}

void CanvasBatch::Draw(DrawTarget& target) {
    const Matrix4 worldToCanvas = canvas.GetTransform().WorldToLocal();
    // The areas are worked out at each draw, so a mask can move without a new gathering. An outer
    // clip precedes its inner ones in the list, so its area is ready when they need it.
    for (Clip& clip : clips) {
        if (!clip.mask) continue;
        auto corners = clip.mask->WorldCorners();
        for (Vector3& corner : corners) corner = TransformPoint(worldToCanvas, corner);
        clip.area = BoundsOf(corners);
        if (clip.outer >= 0) clip.area = Intersection(clip.area, clips[clip.outer].area);
    }
    for (const Run& run : runs) {
        DrawCall call{.mesh = mesh.get(),
                      .firstIndex = ToIndices(run.firstVertex),
                      .indexCount = ToIndices(run.vertexCount),
                      .material = run.material.get(),
                      .texture = run.texture.get(),
                      .model = canvas.GetTransform().LocalToWorld()};
        if (run.clip >= 0) {
            call.clip = clips[run.clip].area;
            if (call.clip->width <= 0 || call.clip->height <= 0) continue;
        }
        target.Draw(call);
    }
}

}  // namespace torvane
