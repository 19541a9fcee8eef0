#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/render/color.h"
#include "engine/render/index_range.h"
#include "engine/scene/object.h"

namespace torvane {

// The one layout of vertex that everything is drawn with.
struct Vertex {
    Vector3 position;
    Color32 color = Color32::White();
    Vector2 uv0;
    Vector2 uv1;
};

// The corners of the unit square, clockwise from the lower left.
inline const Vector2 QuadCorners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// Triangles that the back end keeps between frames: only what has changed is sent to it again. A triangle faces the
// side from which its corners run clockwise. A destroyed mesh is empty.
class Mesh final : public Asset {
public:
    // The rectangle of 1 by 1 about the origin that faces -z, and the cube of that side. Each face has the whole
    // texture.
    static std::shared_ptr<Mesh> Quad();
    static std::shared_ptr<Mesh> Cube();

    // Replaces everything, in the memory that the mesh already has. Three indices make a triangle.
    // ArgumentOutOfRangeException when an index names no vertex.
    void Set(std::span<const Vertex> newVertices, std::span<const uint32_t> newIndices);
    // The same for rectangles, each four vertices that run clockwise.
    void SetQuads(std::span<const Vertex> corners);
    // Some of the vertices, to be changed in place. ArgumentOutOfRangeException when they are not all there.
    std::span<Vertex> EditVertices(size_t first, size_t count);

    std::span<const Vertex> Vertices() const { return vertices; }
    std::span<const uint32_t> Indices() const { return indices; }

    // For the back end: what changed since the last call.
    struct Changes {
        IndexRange vertices;
        bool indices = false;
    };
    Changes TakeChanges() { return std::exchange(changes, {}); }

private:
    void OnDestroy() override;

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    bool holdsQuads = false;
    Changes changes;
};

}  // namespace torvane
