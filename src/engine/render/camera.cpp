/*
 * Turns a camera's fields and transform into a pixel viewport, matrices, screen points and rays.
 * `PixelRect`, `Aspect` and `VisibleHeight` are the base on which the projection and both point
 * conversions rest, so a change to one of them moves drawing and picking together. Enabled cameras
 * stand in the `FrameDrawer` slot, where `Main` searches for its tag.
 */
#include "engine/render/camera.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "engine/render/frame_drawer.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

// Also 0 for what is not a number.
float Fraction(float value) { return value > 0 ? std::min(value, 1.0f) : 0; }

}  // namespace

Camera* Camera::Main() {
    for (Camera* camera : Slot<FrameDrawer>().cameras) {
        if (camera->GetSceneObject().Tag() == "MainCamera") return camera;
    }
    return nullptr;
}

Rect Camera::PixelRect() const {
    const Vector2 size = IsAlive(targetTexture) ? targetTexture->Size() : Screen::Size();
    // Rounds the edges and not the size, so that viewports which share an edge leave neither a gap
    // nor an overlap. On a target 101 wide, the halves meet at 50.5, rounded to 51, and become 51
    // and 50 pixels wide.
    const auto pixel = [&](Vector2 at) { return glm::round(Vector2(Fraction(at.x), Fraction(at.y)) * size); };
    const Vector2 min = pixel(rect.Min());
    const Vector2 max = glm::max(pixel(rect.Max()), min);
    return {min.x, min.y, max.x - min.x, max.y - min.y};
}

float Camera::Aspect() const {
    if (aspect) return *aspect;
    const Rect pixels = PixelRect();
    // An empty viewport counts as square, which avoids a division by zero.
    return pixels.width > 0 && pixels.height > 0 ? pixels.width / pixels.height : 1;
}

float Camera::VisibleHeight(float distance) const {
    return 2 * (orthographic ? orthographicSize : distance * std::tan(glm::radians(fieldOfView) / 2));
}

Matrix4 Camera::WorldToCamera() const {
    // Moves the world by the negative position first, then undoes the rotation. Scale is left out.
    return glm::translate(glm::mat4_cast(glm::conjugate(GetTransform().Rotation())), -GetTransform().Position());
}

Matrix4 Camera::Projection() const {
    // The perspective frustum is given by its extent at the near plane; the orthographic height
    // ignores the distance.
    const float distance = orthographic ? 0 : nearClipPlane;
    const Vector2 half = Vector2(Aspect(), 1) * VisibleHeight(distance) / 2.0f;
    if (orthographic) return glm::orthoLH_NO(-half.x, half.x, -half.y, half.y, nearClipPlane, farClipPlane);
    return glm::frustumLH_NO(-half.x, half.x, -half.y, half.y, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 seen = TransformPoint(WorldToCamera(), world);
    const Vector2 visible = Vector2(Aspect(), 1) * VisibleHeight(seen.z);
    const Rect pixels = PixelRect();
    // In perspective, a point level with the camera has a visible height of 0 and cannot be
    // divided by it, so it lands on the viewport's centre.
    if (visible.x == 0 || visible.y == 0) return {pixels.Center(), seen.z};
    return {pixels.Center() + Vector2(seen) / visible * pixels.Size(), seen.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Rect pixels = PixelRect();
    // The lower bound of one pixel keeps an empty viewport from dividing by zero.
    const Vector2 fromCenter = (Vector2(screen) - pixels.Center()) / glm::max(pixels.Size(), 1.0f);
    const Vector3 seen(fromCenter * Vector2(Aspect(), 1) * VisibleHeight(screen.z), screen.z);
    return GetTransform().Position() + GetTransform().Rotation() * seen;
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    const Vector3 origin = ScreenToWorldPoint({screen, nearClipPlane});
    // A long step keeps the direction exact far from the world's origin.
    constexpr float Step = 1000;
    // Taking the direction from two points at different depths serves both projections:
    // orthographic rays come out parallel, perspective ones spread.
    return {origin, glm::normalize(ScreenToWorldPoint({screen, nearClipPlane + Step}) - origin)};
}

void Camera::Describe(Fields& fields) {
    fields("clearFlags", clearFlags, {"SolidColor", "Depth", "Nothing"});
    fields("backgroundColor", backgroundColor);
    fields("cullingMask", cullingMask);
    fields("depth", depth);
    fields("rect", rect);
    fields("targetTexture", targetTexture);
    fields("orthographic", orthographic);
    fields("orthographicSize", orthographicSize);
    fields("fieldOfView", fieldOfView);
    fields("nearClipPlane", nearClipPlane);
    fields("farClipPlane", farClipPlane);
}

void Camera::OnEnable() { Slot<FrameDrawer>().cameras.push_back(this); }

// The list holds plain pointers, so a camera has to leave it here.
void Camera::OnDisable() { std::erase(Slot<FrameDrawer>().cameras, this); }

}  // namespace torvane
