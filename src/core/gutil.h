// Geometry on the horizontal plane of a table. Angles are degrees.
#pragma once

#include "engine/scene/geometry.h"
#include "engine/scene/transform.h"

namespace torvane::GUtil {

float GetDistance(float x1, float y1, float x2, float y2);
// The square of that distance.
float GetDistancePower(float x1, float y1, float x2, float y2);
// Between the world positions, whatever their heights.
float GetDistance(const Transform& from, const Transform& to);

// The horizontal way from one point to the other. Its y is the height of `from`, not a difference.
Vector3 GetVetor(Vector3 from, Vector3 to);

// Whether `target` lies within `angle` of `forward`, seen from `source`; with `offset`, also within `radius`.
bool IsIn(Vector3 source, Vector3 forward, Vector3 target, float radius, float angle, bool offset);
// Always false.
bool IsInSector(Vector3 source, Vector3 target, const Quaternion& rotation, float radius, float angle);
// The angle between `GetVetor(source, target)` and the point that lies `radius` ahead of `source`.
float Angle(float radius, const Quaternion& rotation, Vector3 source, Vector3 target);

// A point on the horizontal circle around `origin`; the angle runs from the x axis towards the z axis.
Vector3 GetPosition(float radius, float angle, Vector3 origin);
// The point of the first collider straight below `pos`, or `pos` when there is none.
Vector3 ResetPoint(Vector3 pos);

}  // namespace torvane::GUtil
