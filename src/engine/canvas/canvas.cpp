/*
 * Fits the outermost canvas to the screen or to its camera, and holds the scaler, group and mask
 * settings that affect drawing below it. Fit is the centre: enabling a canvas or setting its mode
 * or camera runs it, and a new scale factor makes the graphics rebuild. Lighter changes only
 * invalidate the batch of the outermost canvas. The functions at the end convert between screen
 * points and planes, with a null camera meaning that world units are pixels.
 */
#include "engine/canvas/canvas.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "base/errors.h"
#include "engine/canvas/canvas_batch.h"
#include "engine/canvas/canvas_system.h"
#include "engine/canvas/selectable.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

// Rounding must not make a canvas move, and all its graphics with it, in every frame.
bool Near(Vector3 a, Vector3 b) { return glm::length(a - b) <= 1e-5f * std::max(glm::length(a), glm::length(b)); }

// Moves only when both limits are passed: the fixed one covers positions near the origin, the
// relative one large coordinates, where 1000 units out a shift of 0.01 is still tolerated. The dot
// product is taken without its sign because q and -q are the same rotation.
void Place(Transform& transform, Vector3 position, const Quaternion& rotation) {
    if (std::abs(glm::dot(transform.Rotation(), rotation)) < 1 - 1e-6f) transform.SetRotation(rotation);
    if (glm::distance(transform.Position(), position) > 1e-4f && !Near(transform.Position(), position)) {
        transform.SetPosition(position);
    }
}

void Scale(Transform& transform, float scale) {
    if (!Near(transform.LocalScale(), Vector3(scale))) transform.SetLocalScale(Vector3(scale));
}

}  // namespace

// The batches share one set of statistics, the one that GetCanvasStatistics returns.
Canvas::Canvas() : batch(std::make_unique<CanvasBatch>(*this, Slot<CanvasSystem>().statistics)) {}
Canvas::~Canvas() = default;

void Canvas::ForceUpdateCanvases() { Slot<CanvasSystem>().Update(); }

Canvas* Canvas::Of(const Transform& transform) {
    Canvas* outermost = nullptr;
    for (const Transform* at = &transform; at; at = at->Parent()) {
        for (const auto& component : at->GetSceneObject().Components()) {
            // Overwritten on the way up, so the last canvas found is the outermost. A disabled one
            // counts too.
            if (auto* canvas = dynamic_cast<Canvas*>(component.get())) outermost = canvas;
        }
    }
    return outermost;
}

const Canvas& Canvas::Root() const {
    const Canvas* outermost = Of(GetTransform());
    return outermost ? *outermost : *this;
}

// Reaches the outermost canvas only, and does nothing for a transform outside a canvas.
void Canvas::Invalidate(const Transform& transform) {
    if (const Canvas* canvas = Of(transform)) canvas->batch->Invalidate();
}

void Canvas::SetRenderMode(RenderMode value) {
    renderMode = value;
    Fit();
}

Camera* Canvas::WorldCamera() const { return worldCamera.Get(); }

void Canvas::SetWorldCamera(Camera* value) {
    worldCamera = value;
    Fit();
}

void Canvas::SetPixelPerfect(bool value) {
    // The exchange yields the old value, so setting the same value again costs no rebuild.
    if (std::exchange(pixelPerfect, value) != value) RebuildAll();
}

// The outermost canvas decides for the nested ones. In camera mode without a camera this is null,
// and Fit then lays the canvas out as an overlay.
Camera* Canvas::EventCamera() const {
    const Canvas& root = Root();
    return root.renderMode == RenderMode::ScreenSpaceCamera ? root.worldCamera.Get() : nullptr;
}

void Canvas::OnAttach() { GetRectTransform(); }

void Canvas::OnEnable() {
    Slot<CanvasSystem>().Add(*this);
    Graphics::Add(*batch);
    Fit();
    InvalidateNest();
    // Needed although Fit may rebuild too, since Fit does so only when the scale factor changes.
    RebuildAll();
}

void Canvas::OnDisable() {
    Slot<CanvasSystem>().Remove(*this);
    Graphics::Remove(*batch);
    InvalidateNest();
}

// A canvas that comes or goes changes what the one around it draws, and whether those inside it draw for themselves.
void Canvas::InvalidateNest() {
    Invalidate(GetTransform());
    batch->Invalidate();
    for (Canvas* inner : GetSceneObject().GetComponentsInChildren<Canvas>()) inner->batch->Invalidate();
}

void Canvas::RebuildAll() {
    for (Graphic* graphic : GetSceneObject().GetComponentsInChildren<Graphic>()) graphic->QueueRebuild();
}

void Canvas::Fit() {
    // A nested canvas keeps the place and size it has in its parent.
    if (&Root() != this) return;
    Camera* camera = EventCamera();
    // At least one pixel each way, so that an empty window or view does not lead to a division by
    // zero in FaceCamera.
    const Vector2 pixels = glm::max(camera ? camera->PixelRect().Size() : Screen::Size(), 1.0f);
    const auto* scaler = GetComponent<CanvasScaler>();
    const float scale = scaler && scaler->Enabled() ? scaler->ScaleFor(pixels) : 1;
    if (std::exchange(scaleFactor, scale) != scale) RebuildAll();

    RectTransform& rect = GetRectTransform();
    // The size is in canvas units. For 1920 by 1080 pixels and a scale of 2 it is 960 by 540,
    // which the local scale of 2 brings back to pixels, centred on (960, 540).
    const Vector2 size = pixels / scale;
    // Position refers to the pivot, and both ways of placing the canvas give the position of its
    // centre.
    if (rect.Pivot() != Vector2(0.5f)) rect.SetPivot(Vector2(0.5f));
    if (rect.GetRect().Size() != size) rect.SetSize(size);
    if (camera) return FaceCamera(*camera, size.y);
    Scale(rect, scale);
    Place(rect, Vector3(pixels / 2.0f, 0), Quaternion(1, 0, 0, 0));
}

void Canvas::FaceCamera(Camera& camera, float height) {
    Transform& own = GetTransform();
    Transform& eye = camera.GetTransform();
    // Makes the canvas as high as the camera's view at planeDistance: a visible height of 10 and
    // 540 units give about 0.0185.
    const float scale = camera.VisibleHeight(planeDistance) / height;
    // Written as a negation so that NaN is turned away as well. A camera on the canvas object
    // itself cannot be placed apart from it.
    if (!(scale > 0) || &eye == &own) return;
    Scale(own, scale);
    const Vector3 ahead(0, 0, planeDistance);
    // Moving the canvas would take a camera below it along, so the gap would never close; the
    // camera is moved instead. This comes after scaling, which can shift such a camera too.
    if (eye.IsChildOf(own)) {
        Place(eye, own.Position() - own.Rotation() * ahead, own.Rotation());
    } else {
        Place(own, eye.Position() + eye.Rotation() * ahead, eye.Rotation());
    }
}

// Writes the members directly, without the Fit that the setters run. The values count from the
// next Fit, such as the one in OnEnable.
void Canvas::Describe(Fields& fields) {
    fields("renderMode", renderMode, {"ScreenSpaceOverlay", "ScreenSpaceCamera"});
    fields("worldCamera", worldCamera);
    fields("planeDistance", planeDistance);
    fields("sortingOrder", sortingOrder);
    fields("pixelPerfect", pixelPerfect);
}

void CanvasScaler::SetReferenceResolution(Vector2 value) {
    if (!(value.x > 0 && value.y > 0)) throw ArgumentOutOfRangeException("A reference resolution must be positive");
    referenceResolution = value;
}

float CanvasScaler::ScaleFor(Vector2 screenSize) const {
    const Vector2 ratio = screenSize / referenceResolution;
    // A weighted geometric mean: 3840 by 1080 against a reference of 1920 by 1080 gives ratios 2
    // and 1, so a match of 0.5 gives about 1.41. Expand would take 1 and Shrink 2.
    float scale = std::pow(ratio.x, 1 - match) * std::pow(ratio.y, match);
    if (matchMode == ScreenMatchMode::Expand) scale = std::min(ratio.x, ratio.y);
    if (matchMode == ScreenMatchMode::Shrink) scale = std::max(ratio.x, ratio.y);
    // Zero, infinity and NaN fall back to 1, since Fit divides by the result. Describe can set a
    // reference resolution that the setter would refuse.
    return std::isnormal(scale) && scale > 0 ? scale : 1;
}

void CanvasScaler::Describe(Fields& fields) {
    fields("referenceResolution", referenceResolution);
    fields("matchMode", matchMode, {"MatchWidthOrHeight", "Expand", "Shrink"});
    fields("match", match);
}

void CanvasGroup::SetAlpha(float value) {
    // NaN fails the comparison and becomes 0, like a negative value.
    value = value > 0 ? std::min(value, 1.0f) : 0;
    if (std::exchange(alpha, value) != value) Canvas::Invalidate(GetTransform());
}

void CanvasGroup::SetInteractable(bool value) {
    // OnEnable is reused for its refresh, which has the controls below show their state again.
    if (std::exchange(interactable, value) != value) OnEnable();
}

void CanvasGroup::OnEnable() {
    Canvas::Invalidate(GetTransform());
    for (Selectable* control : GetSceneObject().GetComponentsInChildren<Selectable>()) control->ShowState();
}

void CanvasGroup::Describe(Fields& fields) {
    fields("alpha", alpha);
    fields("interactable", interactable);
    fields("blocksRaycasts", blocksRaycasts);
}

void RectMask::SetShowMaskGraphic(bool value) {
    showMaskGraphic = value;
    OnEnable();
}

void RectMask::OnEnable() { Canvas::Invalidate(GetTransform()); }

void RectMask::Describe(Fields& fields) { fields("showMaskGraphic", showMaskGraphic); }

std::optional<Vector3> ScreenPointToWorldPoint(const Transform& plane, Vector2 screenPoint, const Camera* camera) {
    const Ray ray = camera ? camera->ScreenPointToRay(screenPoint) : Ray{Vector3(screenPoint, 0)};
    const Vector3 normal = plane.Rotation() * Vector3(0, 0, 1);
    const float slope = glm::dot(ray.direction, normal);
    // The distance along the ray at which it meets the plane: from z 0 straight ahead to a plane
    // at z 5 it is 5. A slope of zero makes this useless, and the next line then returns before it
    // is used.
    const float distance = glm::dot(plane.Position() - ray.origin, normal) / slope;
    // A ray along the plane has no usable hit, and one behind the camera does not count. Without a
    // camera a negative distance is fine, as the plane may lie on either side of z 0.
    if (std::abs(slope) < 1e-6f || (camera && distance < 0)) return std::nullopt;
    return ray.origin + ray.direction * distance;
}

std::optional<Vector2> ScreenPointToLocalPoint(const Transform& plane, Vector2 screenPoint, const Camera* camera) {
    const auto world = ScreenPointToWorldPoint(plane, screenPoint, camera);
    if (!world) return std::nullopt;
    return Vector2(plane.InverseTransformPoint(*world));
}

Vector2 WorldToScreenPoint(Vector3 world, const Camera* camera) {
    // Without a camera x and y are already pixels, as Fit places an overlay, and z is dropped.
    return camera ? camera->WorldToScreenPoint(world) : world;
}

Rect ScreenBounds(const RectTransform& rect, const Camera* camera) {
    auto corners = rect.WorldCorners();
    // Flattened to z 0, so that the bounds cover only the screen. A turned rectangle gets the
    // upright box around its corners.
    for (Vector3& corner : corners) corner = Vector3(WorldToScreenPoint(corner, camera), 0);
    return BoundsOf(corners);
}

SceneObject& CreateStretched(std::string name, Transform& parent) {
    SceneObject& object = SceneObject::Create(std::move(name), &parent);
    object.SetLayer(parent.GetSceneObject().Layer());
    RectTransform& rect = object.GetRectTransform();
    // With the anchors on the parent's corners and no size of its own, the rectangle fills the
    // parent and follows its size.
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
    return object;
}

const CanvasStatistics& GetCanvasStatistics() { return Slot<CanvasSystem>().statistics; }

}  // namespace torvane
