/*
 * Keeps the enabled colliders and bodies in one `PhysicsSpace`, which steps the bodies in the
 * physics phase and lends its colliders to `Physics::Raycast`. That function normalizes the ray,
 * asks each collider in turn and keeps the nearest hit, so the shapes can take the direction as
 * length 1 and their distances compare in world units.
 */
#include "engine/motion/physics.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/fields.h"
#include "engine/scene/transform.h"

namespace torvane {

class PhysicsSpace {
public:
    PhysicsSpace() {
        Engine::Current().On(Phase::Physics, [this] {
            for (Rigidbody* body : bodies) body->Step();
        });
    }

    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
};

void Collider::Describe(Fields& fields) { fields("center", center); }

void Collider::OnEnable() { Slot<PhysicsSpace>().colliders.push_back(this); }

void Collider::OnDisable() { std::erase(Slot<PhysicsSpace>().colliders, this); }

std::optional<RaycastHit> BoxCollider::Raycast(const Ray& ray) {
    // Along the box's own axes but in the world's lengths, so that a box scaled flat can still be hit.
    const Quaternion rotation = GetTransform().Rotation();
    const Vector3 origin = glm::conjugate(rotation) * (ray.origin - GetTransform().TransformPoint(center));
    const Vector3 direction = glm::conjugate(rotation) * ray.direction;
    const Vector3 half = glm::abs(size * GetTransform().LossyScale()) / 2.0f;

    float enter = -std::numeric_limits<float>::infinity();
    // Each axis narrows the stretch of the ray that lies between its two faces. With half 1,
    // origin -5 and direction 1, it enters at 4 and leaves at 6. The largest `enter` decides the
    // face that is hit, and so the normal.
    float leave = std::numeric_limits<float>::infinity();
    Vector3 normal;
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel to this pair of faces: there is nothing to divide by, and the ray runs between
        // them all the way or never.
        if (direction[axis] == 0) {
            if (std::abs(origin[axis]) > half[axis]) return std::nullopt;
            continue;
        }
        const float side = direction[axis] > 0 ? -1 : 1;
        leave = std::min(leave, (-side * half[axis] - origin[axis]) / direction[axis]);
        if (const float near = (side * half[axis] - origin[axis]) / direction[axis]; near > enter) {
            enter = near;
            normal = {};
            normal[axis] = side;
        }
    }
    // `enter` is negative when the ray starts inside the box or the box lies behind it.
    if (enter < 0 || enter > leave) return std::nullopt;
    return RaycastHit{ray.origin + ray.direction * enter, rotation * normal, enter, this};
}

void BoxCollider::Describe(Fields& fields) {
    Collider::Describe(fields);
    fields("size", size);
}

std::optional<RaycastHit> SphereCollider::Raycast(const Ray& ray) {
    const Vector3 scale = glm::abs(GetTransform().LossyScale());
    const float reach = std::abs(radius) * std::max({scale.x, scale.y, scale.z});
    const Vector3 middle = GetTransform().TransformPoint(center);
    const float along = glm::dot(middle - ray.origin, ray.direction);
    const float aside = glm::distance(ray.origin + ray.direction * along, middle);
    // Written so that NaN and a reach of 0 are misses too; `reach` is above 0 where it divides
    // below.
    if (!(aside < reach)) return std::nullopt;
    // Half the chord comes off: reach 5, aside 3 and along 10 give 10 - 4 = 6.
    const float distance = along - std::sqrt(reach * reach - aside * aside);
    if (distance < 0) return std::nullopt;
    const Vector3 point = ray.origin + ray.direction * distance;
    return RaycastHit{point, (point - middle) / reach, distance, this};
}

void SphereCollider::Describe(Fields& fields) {
    Collider::Describe(fields);
    fields("radius", radius);
}

void Rigidbody::Describe(Fields& fields) {
    fields("mass", mass);
    fields("drag", drag);
    fields("velocity", velocity);
}

void Rigidbody::OnEnable() { Slot<PhysicsSpace>().bodies.push_back(this); }

void Rigidbody::OnDisable() { std::erase(Slot<PhysicsSpace>().bodies, this); }

void Rigidbody::Step() {
    constexpr float LeastMass = 1e-6f;
    velocity += std::exchange(force, {}) / std::max(mass, LeastMass) * Time::FixedDeltaTime;
    // Dividing cannot turn the velocity round, however large the drag. In a step of 0.02 seconds a
    // drag of 50 halves it.
    velocity /= 1 + std::max(drag, 0.0f) * Time::FixedDeltaTime;
    if (velocity != Vector3()) GetTransform().SetPosition(GetTransform().Position() + velocity * Time::FixedDeltaTime);
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray) {
    const float length = glm::length(ray.direction);
    // Also turns away infinite, NaN and subnormal lengths, which could not be relied on to scale
    // the direction to 1.
    if (!std::isnormal(length)) return std::nullopt;
    std::optional<RaycastHit> nearest;
    for (Collider* collider : Slot<PhysicsSpace>().colliders) {
        const auto hit = collider->Raycast({ray.origin, ray.direction / length});
        if (hit && (!nearest || hit->distance < nearest->distance)) nearest = hit;
    }
    return nearest;
}

}  // namespace torvane
