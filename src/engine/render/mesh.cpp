/*
 * Holds triangles and notes which vertices, and whether the indices, must be sent to the back end
 * again. The ready-made shapes and the text labels go through `SetQuads`, which reuses the indices
 * it wrote before.
 */
#include "engine/render/mesh.h"

#include <algorithm>

#include "base/errors.h"

namespace torvane {
namespace {

constexpr uint32_t QuadIndices[] = {0, 1, 2, 2, 3, 0};

// The unit square that faces -z, moved to `z` and then turned.
void AddFace(std::vector<Vertex>& corners, float z, Vector3 degrees) {
    for (const Vector2& uv : QuadCorners) {
        // The corner (0, 1) at z = -0.5 becomes (-0.5, 0.5, -0.5), and a turn of 180 about y takes
        // it to (0.5, 0.5, 0.5).
        corners.push_back({.position = FromEuler(degrees) * Vector3(uv - 0.5f, z), .uv0 = uv});
    }
}

std::shared_ptr<Mesh> MeshOfQuads(std::span<const Vertex> corners) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetQuads(corners);
    return mesh;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Quad() {
    std::vector<Vertex> corners;
    AddFace(corners, 0, {});
    return MeshOfQuads(corners);
}

std::shared_ptr<Mesh> Mesh::Cube() {
    std::vector<Vertex> corners;
    for (const float y : {0, 90, 180, 270}) AddFace(corners, -0.5f, {0, y, 0});
    for (const float x : {90, 270}) AddFace(corners, -0.5f, {x, 0, 0});
    return MeshOfQuads(corners);
}

void Mesh::Set(std::span<const Vertex> newVertices, std::span<const uint32_t> newIndices) {
    // Checked before anything is assigned, so a throw leaves the mesh as it was.
    if (!newIndices.empty() && std::ranges::max(newIndices) >= newVertices.size()) {
        throw ArgumentOutOfRangeException("A triangle names a vertex that the mesh does not have");
    }
    vertices.assign(newVertices.begin(), newVertices.end());
    indices.assign(newIndices.begin(), newIndices.end());
    holdsQuads = false;
    changes = {{0, vertices.size()}, true};
}

void Mesh::SetQuads(std::span<const Vertex> corners) {
    vertices.assign(corners.begin(), corners.end());
    // Replaced, not widened: a pending range could reach past the new end.
    changes.vertices = {0, vertices.size()};

    // The indices of rectangles differ only in how many there are.
    const size_t kept = holdsQuads ? indices.size() : 0;
    const size_t wanted = corners.size() / 4 * 6;
    // Going from two rectangles to three appends 8, 9, 10, 10, 11, 8 and marks the indices. Going
    // to fewer just cuts the list, and `|=` keeps a mark not yet taken.
    changes.indices |= wanted > kept;
    indices.resize(wanted);
    for (size_t i = kept; i < wanted; ++i) indices[i] = static_cast<uint32_t>(i / 6 * 4) + QuadIndices[i % 6];
    holdsQuads = true;
}

std::span<Vertex> Mesh::EditVertices(size_t first, size_t count) {
    // Subtracting avoids the overflow that `first + count` could have.
    if (first > vertices.size() || count > vertices.size() - first) {
        throw ArgumentOutOfRangeException("The mesh does not have those vertices");
    }
    changes.vertices.Include({first, first + count});
    return std::span(vertices).subspan(first, count);
}

void Mesh::OnDestroy() {
    // Assigning new vectors, unlike `clear`, gives the memory back.
    vertices = std::vector<Vertex>();
    indices = std::vector<uint32_t>();
    changes = {};
}

}  // namespace torvane
