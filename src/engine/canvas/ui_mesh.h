#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "engine/scene/geometry.h"

namespace torvane {

class Texture;

struct UIVertex {
    Vector3 position;
    Color color = Color::White();
    Vector2 uv0;
    Vector2 uv1;
};

// The corners top left, top right, bottom right, bottom left.
using UIQuad = std::array<UIVertex, 4>;

UIQuad MakeQuad(const Rect& area, const Rect& uv, Color color);
inline std::span<const UIVertex, 4> QuadAt(std::span<const UIVertex> vertices, size_t index) {
    return vertices.subspan(index * 4).first<4>();
}
// The upright box around the corners' x and y.
Rect BoundsOf(const std::array<Vector3, 4>& corners);
Rect BoundsOf(std::span<const UIVertex, 4> quad);
// Its size is 0 when the two do not meet.
Rect Intersection(const Rect& a, const Rect& b);

// What a graphic draws, in its own space.
struct UIMesh {
    // A quad with a texture of its own, drawn over the others with the default material.
    struct Picture {
        UIQuad quad;
        std::shared_ptr<Texture> texture;
    };

    // Four to a quad, in the order of `UIQuad`.
    std::vector<UIVertex> vertices;
    std::vector<Picture> pictures;

    void Add(const UIQuad& quad) { vertices.insert(vertices.end(), quad.begin(), quad.end()); }
};

// A component that reworks the mesh of the graphic on its object, after the graphic has built it.
class MeshModifier {
public:
    virtual void ModifyMesh(UIMesh& mesh) = 0;

protected:
    virtual ~MeshModifier() = default;
};

}  // namespace torvane
