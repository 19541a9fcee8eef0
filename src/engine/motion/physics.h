// Physics in space: shapes that rays hit, and bodies that forces move. Nothing here collides; see physics_2d.h.
#pragma once

#include <optional>

#include "engine/scene/component.h"
#include "engine/scene/geometry.h"

namespace torvane {

class Collider;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Ref<Collider> collider;
};

// Rays hit it while it is active and enabled.
class Collider : public Component {
public:
    Vector3 center;  // in the object's space

    // The ray's direction has the length 1. One that starts inside does not hit.
    virtual std::optional<RaycastHit> Raycast(const Ray& ray) = 0;

    void Describe(Fields& fields) override;

private:
    void OnEnable() final;
    void OnDisable() final;
};

class BoxCollider final : public Collider {
public:
    Vector3 size{1};

    std::optional<RaycastHit> Raycast(const Ray& ray) override;
    void Describe(Fields& fields) override;
};

// It stays round, and grows with the largest of its object's scales.
class SphereCollider final : public Collider {
public:
    float radius = 0.5f;

    std::optional<RaycastHit> Raycast(const Ray& ray) override;
    void Describe(Fields& fields) override;
};

// Moves its object in each fixed step.
class Rigidbody final : public Component {
public:
    float mass = 1;
    float drag = 0;  // the share of its velocity that it loses in a second, roughly
    Vector3 velocity;

    // Acts for the next step.
    void AddForce(Vector3 value) { force += value; }

    void Describe(Fields& fields) override;

private:
    friend class PhysicsSpace;
    void OnEnable() override;
    void OnDisable() override;
    void Step();

    Vector3 force;
};

namespace Physics {

// The nearest hit, however far. A ray without a direction hits nothing.
std::optional<RaycastHit> Raycast(const Ray& ray);

}  // namespace Physics
}  // namespace torvane
