// How anything gets onto the screen. A drawable keeps its geometry in meshes of its own and changes them when it must,
// in the layout phase at the latest; while the frame is drawn it only says which parts to draw, and with what.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/scene/geometry.h"

namespace torvane {

class Camera;
class Material;
class Mesh;
class Texture;

// One draw call. It costs far more than a triangle does, so what shares a material, texture and clip goes in one.
struct DrawCall {
    Mesh* mesh = nullptr;
    // Which of the mesh's indices; cut to those that it has.
    uint32_t firstIndex = 0;
    uint32_t indexCount = std::numeric_limits<uint32_t>::max();
    const Material* material = nullptr;  // null or destroyed: `Material::Default`
    Texture* texture = nullptr;          // if set, it stands in for the material's "_MainTex"
    Matrix4 model{1};                    // from the mesh's space to the world; for an overlay, to screen pixels
    std::optional<Rect> clip;            // nothing is drawn outside it; in the x and y of the mesh's space
};

// Takes a drawable's calls, and draws them in that order.
class DrawTarget {
public:
    virtual void Draw(const DrawCall& call) = 0;
    // The camera that is drawing, or null for an overlay.
    virtual const Camera* GetCamera() const = 0;

protected:
    ~DrawTarget() = default;
};

// Who draws a drawable, and when. Each camera draws the opaque ones first; then the others by rising sorting order,
// and within one order from far to near. Overlays come after all cameras, by rising sorting order. Among equals, the
// one that was added first is drawn first.
struct Placement {
    bool overlay = false;
    const Camera* camera = nullptr;  // if set, this camera alone draws it, whatever its culling mask
    int layer = 0;
    int sortingOrder = 0;
    Vector3 position;  // in the world
    bool opaque = false;
};

// Neither function may change the scene or run a script.
class Drawable {
public:
    virtual Placement GetPlacement() const = 0;
    // Once a frame for each camera that sees it.
    virtual void Draw(DrawTarget& target) = 0;

protected:
    ~Drawable() = default;
};

namespace Graphics {

// A drawable is drawn from `Add` to `Remove`, usually its component's `OnEnable` and `OnDisable`.
void Add(Drawable& drawable);
void Remove(Drawable& drawable);

}  // namespace Graphics
}  // namespace torvane
