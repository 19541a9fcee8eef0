// Physics in the world's x and y. The colliders of one object make one body, which stays where its transform puts it
// unless the object also has a `Rigidbody2D`. Two bodies meet only when at least one of them has.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/geometry.h"

namespace torvane {

// A change to a field, or to the transform, counts from the next fixed step.
class Collider2D : public Component {
public:
    Vector2 offset;
    bool isTrigger = false;  // others pass through it

    void Describe(Fields& fields) override;

protected:
    Collider2D() = default;

private:
    void OnEnable() final;
};

class BoxCollider2D final : public Collider2D {
public:
    Vector2 size{1};

    void Describe(Fields& fields) override;
};

class CircleCollider2D final : public Collider2D {
public:
    float radius = 0.5f;

    void Describe(Fields& fields) override;
};

// Has gravity and collisions move its object, without turning it; all bodies weigh the same. Moving the transform puts
// the body there.
class Rigidbody2D final : public Component {
public:
    Vector2 velocity;
    float gravityScale = 1;

    void Describe(Fields& fields) override;

private:
    void OnEnable() override;
};

// What a component implements to hear of its object's colliders. The calls come after a fixed step, and may change the
// scene freely. A collider that is destroyed leaves without a call.
class Collision2DReceiver {
public:
    virtual void OnCollisionEnter2D(Collider2D& /*other*/) {}
    // In each later step for as long as the two touch.
    virtual void OnCollisionStay2D(Collider2D& /*other*/) {}
    virtual void OnCollisionExit2D(Collider2D& /*other*/) {}
    // In place of the three above, when either of the two is a trigger.
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}

protected:
    virtual ~Collision2DReceiver() = default;
};

}  // namespace torvane
