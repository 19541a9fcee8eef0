/*
 * Builds textured quads, and finds the upright boxes that enclose corners or that two rectangles
 * share.
 */
#include "engine/canvas/ui_mesh.h"

#include <glm/common.hpp>

namespace torvane {
namespace {

Rect Between(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

}  // namespace

UIQuad MakeQuad(const Rect& area, const Rect& uv, Color color) {
    const auto corner = [&](Vector2 at) {
        // `at` is a fraction of both rectangles, so (0, 1) takes the upper left corner of each.
        return UIVertex{Vector3(area.Min() + area.Size() * at, 0), color, uv.Min() + uv.Size() * at, Vector2(0)};
    };
    return {corner({0, 1}), corner({1, 1}), corner({1, 0}), corner({0, 0})};
}

Rect BoundsOf(const std::array<Vector3, 4>& corners) {
    return Between(glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3])),
                   glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3])));
}

Rect BoundsOf(std::span<const UIVertex, 4> quad) {
    return BoundsOf({quad[0].position, quad[1].position, quad[2].position, quad[3].position});
}

Rect Intersection(const Rect& a, const Rect& b) {
    const Vector2 min = glm::max(a.Min(), b.Min());
    // Raising the upper corner to `min` avoids negative sizes: spans 0 to 2 and 5 to 8 give size 0
    // at 5, not -3.
    return Between(min, glm::max(min, glm::min(a.Max(), b.Max())));
}

}  // namespace torvane
