/*
 * Converts between Euler angles in degrees and quaternions; both directions use the product Ry *
 * Rx * Rz, so changing the order in one breaks the other.
 */
#include "engine/scene/geometry.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace torvane {

Quaternion FromEuler(Vector3 degrees) {
    const Vector3 radians = glm::radians(degrees);
    return glm::angleAxis(radians.y, Vector3(0, 1, 0)) * glm::angleAxis(radians.x, Vector3(1, 0, 0)) *
           glm::angleAxis(radians.z, Vector3(0, 0, 1));
}

Vector3 ToEuler(const Quaternion& rotation) {
    const glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(rotation)));
    // glm indexes by column, then row: for Ry * Rx * Rz, m[2] is (sin y cos x, -sin x, cos y cos
    // x).
    const double sinX = -m[2][1];
    glm::dvec3 radians;
    if (std::abs(sinX) < 0.9999999) {
        radians = {std::asin(sinX), std::atan2(m[2][0], m[2][2]), std::atan2(m[0][1], m[1][1])};
    } else {
        // Looking straight up or down, y and z turn about one axis; y takes it all.
        radians = {std::copysign(glm::half_pi<double>(), sinX), std::atan2(-m[0][2], m[0][0]), 0};
    }
    Vector3 degrees(glm::degrees(radians));
    for (int axis = 0; axis < 3; ++axis) {
        float& angle = degrees[axis];
        // -90 becomes 270, while rounding noise such as -0.00005 becomes 0.00005 rather than a
        // jump to nearly 360.
        angle = angle < -1e-4f ? angle + 360 : std::abs(angle);
    }
    return degrees;
}

}  // namespace torvane
