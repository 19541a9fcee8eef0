/*
 * Once per frame, puts the cameras in order, gives each active one a pass over the drawables it
 * sees, and ends with a pass for overlays that has no camera. Within a pass the sorted drawables
 * receive this object and call back into `Draw`, which trims their calls and forwards them to the
 * back end. `queue` and `drawing` describe the current pass and are overwritten by the next.
 * Presenting happens in a later phase of its own.
 */
#include "engine/render/frame_drawer.h"

#include <glm/ext/matrix_clip_space.hpp>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "base/log.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/null/null_backend.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

// Sorting needs keys that compare.
float Comparable(float value) { return std::isnan(value) ? 0 : value; }

bool DrawsEarlier(const Camera* a, const Camera* b) {
    // False sorts before true, so cameras with a live target texture go first, and cameras drawing
    // to the screen can show that texture in the same frame.
    return std::pair(!IsAlive(a->targetTexture), Comparable(a->depth)) <
           std::pair(!IsAlive(b->targetTexture), Comparable(b->depth));
}

bool IsDrawnBy(const Placement& placement, const Camera* camera) {
    // An overlay matches only the pass without a camera. A placement bound to one camera ignores
    // layers.
    if (placement.overlay || !camera) return placement.overlay && !camera;
    return placement.camera ? placement.camera == camera : camera->Sees(placement.layer);
}

}  // namespace

FrameDrawer::FrameDrawer() : backend(std::make_unique<NullBackend>()) {
    Engine::Current().On(Phase::Render, [this] { DrawFrame(); });
    Engine::Current().On(Phase::Present, [this] { backend->Present(); });
}

void FrameDrawer::DrawFrame() {
    stats = {};
    backend->BeginFrame(Screen::Width(), Screen::Height());

    // A copy, because a camera's handler may add and remove cameras.
    camerasInOrder.clear();
    // Inserting at the upper bound keeps cameras that compare equal in the order they were added.
    for (Camera* camera : cameras)
        camerasInOrder.insert(std::ranges::upper_bound(camerasInOrder, camera, DrawsEarlier), camera);
    for (Camera* camera : camerasInOrder) {
        if (camera->IsActiveAndEnabled()) Log::Guard([&] { DrawCamera(*camera); });
    }

    // One unit is one pixel here, with the origin at the bottom left.
    const Vector2 size = Screen::Size();
    constexpr float OverlayDepth = 1e6f;
    DrawPass({.viewport = {0, 0, size.x, size.y},
              .projection = glm::orthoLH_NO(0.0f, size.x, 0.0f, size.y, -OverlayDepth, OverlayDepth)},
             nullptr);
}

void FrameDrawer::DrawCamera(Camera& camera) {
    RenderPass pass{.target = IsAlive(camera.targetTexture) ? camera.targetTexture.get() : nullptr,
                    .viewport = camera.PixelRect(),
                    .clearDepth = camera.clearFlags != CameraClearFlags::Nothing,
                    .testDepth = true,
                    .view = camera.WorldToCamera(),
                    .projection = camera.Projection()};
    if (camera.clearFlags == CameraClearFlags::SolidColor) pass.clearColor = camera.backgroundColor;
    DrawPass(pass, &camera);
    camera.onPostRender();
}

void FrameDrawer::DrawPass(const RenderPass& pass, const Camera* camera) {
    queue.clear();
    for (Drawable* drawable : drawables) {
        const Placement placement = drawable->GetPlacement();
        if (!IsDrawnBy(placement, camera)) continue;
        // Negated, so that the sort puts the greatest camera-space z first: a z of 10 gives -10
        // and goes ahead of a z of 3.
        const float nearness = camera ? -TransformPoint(pass.view, placement.position).z : 0;
        queue.push_back({drawable, !placement.opaque, placement.sortingOrder, Comparable(nearness), queue.size()});
    }
    // Opaque drawables come before blended ones. `arrival` settles ties, since this sort is not
    // stable by itself.
    std::ranges::sort(queue, {},
                      [](const Queued& q) { return std::tuple(q.blended, q.sortingOrder, q.nearness, q.arrival); });

    drawing = camera;
    backend->BeginPass(pass);
    for (const Queued& queued : queue) Log::Guard([&] { queued.drawable->Draw(*this); });
    backend->EndPass();
}

void FrameDrawer::Draw(const DrawCall& asked) {
    // The index check also keeps the unsigned subtraction below from wrapping.
    if (!IsAlive(asked.mesh) || asked.firstIndex >= asked.mesh->Indices().size()) return;
    DrawCall call = asked;
    // Cut to whole triangles within the mesh: with 10 indices, a call for 100 from index 3 has 7
    // left and draws 6.
    call.indexCount = std::min<size_t>(call.indexCount, call.mesh->Indices().size() - call.firstIndex) / 3 * 3;
    if (call.indexCount == 0) return;
    if (!IsAlive(call.material)) call.material = Material::Default().get();

    const Mesh::Changes changes = call.mesh->TakeChanges();
    stats.drawCalls += 1;
    stats.triangles += call.indexCount / 3;
    stats.verticesUploaded += static_cast<int64_t>(changes.vertices.Count());
    backend->Draw(call, changes);
}

}  // namespace torvane
