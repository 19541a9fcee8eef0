#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/scene/scene_object.h"

namespace torvane {

class Camera;
class CanvasBatch;
class ComponentCatalog;

enum class RenderMode {
    ScreenSpaceOverlay,  // over everything that cameras draw; a world unit is a pixel
    ScreenSpaceCamera,   // fills its camera's view; an overlay while it has no camera
};

// Draws the graphics on and below its object, and keeps its rectangle as large as the screen. A canvas that has not
// changed is not rebuilt, and a graphic that moves rewrites only its own vertices. A canvas below another one is a
// part of the outer one, which it can only hide.
class Canvas final : public Component {
public:
    Canvas();
    ~Canvas() override;

    // Fits every canvas to the screen and rebuilds what changed, now instead of in the layout phase.
    static void ForceUpdateCanvases();

    RenderMode GetRenderMode() const { return renderMode; }
    void SetRenderMode(RenderMode value);
    // The canvas stands `PlaneDistance` in front of its camera. A camera below the canvas follows the canvas instead.
    Camera* WorldCamera() const;
    void SetWorldCamera(Camera* value);
    float PlaneDistance() const { return planeDistance; }
    void SetPlaneDistance(float value) { planeDistance = value; }
    // Among what one camera draws, or among the overlays, the higher order lies on top.
    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int value) { sortingOrder = value; }
    // Whether texts shift to lie on whole pixels, at the price of a rebuild whenever they move.
    bool PixelPerfect() const { return pixelPerfect; }
    void SetPixelPerfect(bool value);

    // The outermost canvas on or above the object, or null.
    static Canvas* Of(const Transform& transform);
    const Canvas& Root() const;
    // Pixels to a unit of the canvas, as its scaler has it.
    float ScaleFactor() const { return Root().scaleFactor; }
    // The camera that shows the canvas; null for an overlay.
    Camera* EventCamera() const;

    void Describe(Fields& fields) override;

private:
    friend class CanvasGroup;
    friend class CanvasSystem;
    friend class Graphic;
    friend class RectMask;

    // Has the canvas that draws the object gather its graphics anew.
    static void Invalidate(const Transform& transform);

    void OnAttach() override;
    void OnEnable() override;
    void OnDisable() override;
    void InvalidateNest();
    void Fit();
    void FaceCamera(Camera& camera, float height);
    void RebuildAll();

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    int sortingOrder = 0;
    bool pixelPerfect = false;
    float scaleFactor = 1;
    std::unique_ptr<CanvasBatch> batch;
};

enum class ScreenMatchMode {
    MatchWidthOrHeight,  // between the width (match 0) and the height (match 1)
    Expand,              // the canvas is never smaller than the reference
    Shrink,              // the canvas is never larger than the reference
};

// Scales the canvas on its object so that a layout made for one resolution suits every screen.
class CanvasScaler final : public Component {
public:
    Vector2 ReferenceResolution() const { return referenceResolution; }
    // ArgumentOutOfRangeException unless both sides are positive.
    void SetReferenceResolution(Vector2 value);
    ScreenMatchMode MatchMode() const { return matchMode; }
    void SetMatchMode(ScreenMatchMode value) { matchMode = value; }
    float Match() const { return match; }
    void SetMatch(float value) { match = value; }

    // Pixels to a unit on a screen of that size.
    float ScaleFor(Vector2 screenSize) const;

    void Describe(Fields& fields) override;

private:
    Vector2 referenceResolution{1920, 1080};
    ScreenMatchMode matchMode = ScreenMatchMode::Expand;
    float match = 0;
};

// Fades, disables or hides from the pointer everything on and below its object.
class CanvasGroup final : public Component {
public:
    float Alpha() const { return alpha; }
    void SetAlpha(float value);
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);
    bool BlocksRaycasts() const { return blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts = value; }

    void Describe(Fields& fields) override;

private:
    void OnEnable() override;
    void OnDisable() override { OnEnable(); }

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Cuts what lies below its object to the upright box around its rectangle, for the eye and for the pointer.
class RectMask final : public Component {
public:
    // Whether a graphic on the mask's own object is drawn. The pointer hits it either way.
    bool ShowMaskGraphic() const { return showMaskGraphic; }
    void SetShowMaskGraphic(bool value);

    void Describe(Fields& fields) override;

private:
    void OnAttach() override { GetRectTransform(); }
    void OnEnable() override;
    void OnDisable() override { OnEnable(); }

    bool showMaskGraphic = true;
};

// Between the screen and a rectangle. `camera` is the canvas's `EventCamera`. There is no point when the line of sight
// misses the rectangle's plane.
std::optional<Vector3> ScreenPointToWorldPoint(const Transform& plane, Vector2 screenPoint, const Camera* camera);
std::optional<Vector2> ScreenPointToLocalPoint(const Transform& plane, Vector2 screenPoint, const Camera* camera);
Vector2 WorldToScreenPoint(Vector3 world, const Camera* camera);
// The upright box around the rectangle, in pixels.
Rect ScreenBounds(const RectTransform& rect, const Camera* camera);

// A new child of `parent`, on its layer, whose rectangle fills the parent's.
SceneObject& CreateStretched(std::string name, Transform& parent);

// The work that all canvases have done so far.
struct CanvasStatistics {
    int64_t meshesBuilt = 0;
    int64_t batchesBuilt = 0;  // times that a canvas gathered all its graphics
};
const CanvasStatistics& GetCanvasStatistics();

void RegisterCanvasComponents(ComponentCatalog& catalog);

}  // namespace torvane
