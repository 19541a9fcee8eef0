#pragma once

#include <memory>
#include <optional>

#include "base/action.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

namespace torvane {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

// Draws what lies before it, along its z axis, into a part of the screen or of a render texture. Its transform's scale
// has no effect. Screen points are pixels of that target, with z the distance before the camera.
class Camera final : public Component {
public:
    // The first running camera whose object is tagged "MainCamera", or null.
    static Camera* Main();

    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor = Color::Black();
    // Bit n is set when layer n is drawn.
    int cullingMask = -1;
    // Cameras draw from the lowest depth up, those with a target texture before all others.
    float depth = 0;
    // The viewport, in fractions of the target. What reaches outside the target is cut off.
    Rect rect{0, 0, 1, 1};
    std::shared_ptr<RenderTexture> targetTexture;

    bool orthographic = false;
    float orthographicSize = 5;  // half the height that is seen
    float fieldOfView = 60;      // from bottom to top
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    // Raised in each frame when this camera has drawn, before later cameras and overlays do.
    Action<> onPostRender;

    bool Sees(int layer) const { return (static_cast<unsigned>(cullingMask) >> layer) & 1; }
    Rect PixelRect() const;
    // Width over height: the viewport's, until one is set.
    float Aspect() const;
    void SetAspect(float value) { aspect = value; }
    void ResetAspect() { aspect.reset(); }
    // The height of the world that is seen at that distance.
    float VisibleHeight(float distance) const;

    Matrix4 WorldToCamera() const;
    Matrix4 Projection() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // From the near plane, with a direction of length 1.
    Ray ScreenPointToRay(Vector2 screen) const;

    void Describe(Fields& fields) override;

private:
    void OnEnable() override;
    void OnDisable() override;

    std::optional<float> aspect;
};

}  // namespace torvane
