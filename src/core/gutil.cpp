/*
 * Computes distances, angles and points, mostly from x and z; `IsIn` and `Angle` share one angle
 * helper, and `ResetPoint` relies on the raycast hook.
 */
#include "core/gutil.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

#include "core/core_hooks.h"
#include "engine/scene/engine.h"

namespace torvane::GUtil {
namespace {

// Vectors of almost no length give 0 instead of a division by zero. The clamp is needed because
// rounding can push the cosine just past 1, where `acos` returns NaN.
float AngleBetween(Vector3 a, Vector3 b) {
    const float lengths = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    return lengths < 1e-15f ? 0 : glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

}  // namespace

float GetDistance(float x1, float y1, float x2, float y2) { return std::sqrt(GetDistancePower(x1, y1, x2, y2)); }
float GetDistancePower(float x1, float y1, float x2, float y2) { return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2); }

float GetDistance(const Transform& from, const Transform& to) {
    return GetDistance(from.Position().x, from.Position().z, to.Position().x, to.Position().z);
}

Vector3 GetVetor(Vector3 from, Vector3 to) { return {to.x - from.x, from.y, to.z - from.z}; }

// Uses all three coordinates, so height counts here. A target at `source` itself has angle 0 and
// passes for any `angle` from 0 up.
bool IsIn(Vector3 source, Vector3 forward, Vector3 target, float radius, float angle, bool offset) {
    return AngleBetween(forward, target - source) <= angle && (!offset || glm::distance(source, target) <= radius);
}

bool IsInSector(Vector3, Vector3, const Quaternion&, float, float) { return false; }

float Angle(float radius, const Quaternion& rotation, Vector3 source, Vector3 target) {
    return AngleBetween(GetVetor(source, target), source + rotation * Vector3(0, 0, 1) * radius);
}

// With radius 2 and angle 90 the result lies 2 along z from `origin`, at the same height.
Vector3 GetPosition(float radius, float angle, Vector3 origin) {
    return origin + Vector3(std::cos(glm::radians(angle)), 0, std::sin(glm::radians(angle))) * radius;
}

Vector3 ResetPoint(Vector3 pos) { return Slot<CoreHooks>().raycast({pos, {0, -1, 0}}).value_or(pos); }

}  // namespace torvane::GUtil
