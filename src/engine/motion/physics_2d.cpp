/*
 * Mirrors scene objects into a Box2D world and carries the results back. Enabling a collider or
 * rigidbody has `World::Track` make a `Body` for its object; from then on each fixed step runs
 * `Read` on every body, steps Box2D, runs `Write`, and then tells receivers how the contacts
 * differ from the last step's. The scene decides shapes, settings and any pose changed from
 * outside, Box2D how movers travel. `Read` reports a body whose object is gone or has no enabled
 * part left, and `Step` drops it.
 */
#include "engine/motion/physics_2d.h"

#include <box2d/box2d.h>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/motion/receivers.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

constexpr float Gravity = -9.81f;
constexpr int VelocityIterations = 8;
constexpr int PositionIterations = 3;

// Box2D stops the process on numbers that are wild, and on shapes without an area.
float Tame(float value) {
    constexpr float Limit = 1e5f;
    return std::isnan(value) ? 0 : std::clamp(value, -Limit, Limit);
}
b2Vec2 Tame(Vector2 value) { return {Tame(value.x), Tame(value.y)}; }
// Mirrored scales give negative lengths and flat ones zero; the result is at least twice Box2D's
// slop.
float TameLength(float value) { return std::max(std::abs(Tame(value)), 2 * b2_linearSlop); }

// A collider as Box2D is to have it, with its object's scale worked in.
struct Form {
    Ref<Collider2D> collider;
    Vector2 offset;
    Vector2 halfSize;
    bool round = false;
    bool isTrigger = false;

    bool operator==(const Form&) const = default;
};

Form FormOf(Collider2D& collider) {
    const Vector2 scale = collider.GetTransform().LossyScale();
    Form form{.collider = collider, .offset = collider.offset * scale, .isTrigger = collider.isTrigger};
    if (const auto* box = dynamic_cast<const BoxCollider2D*>(&collider)) form.halfSize = box->size * scale / 2.0f;
    if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&collider)) {
        // For a circle `halfSize` holds the radius twice, scaled by the larger axis, and `Reshape`
        // reads only x.
        form.halfSize = Vector2(circle->radius * std::max(std::abs(scale.x), std::abs(scale.y)));
        form.round = true;
    }
    return form;
}

// One object's body.
class Body {
public:
    Body(b2World& world, SceneObject& object) : object(object) {
        b2BodyDef definition;
        definition.fixedRotation = true;
        body = world.CreateBody(&definition);
    }
    ~Body() { body->GetWorld()->DestroyBody(body); }
    // A second owner of `body` would destroy it twice; the map builds each `Body` in place.
    Body(Body&&) = delete;

    // Takes over what the scene has changed. False when the object has no part in the physics any more.
    bool Read() {
        if (!object) return false;
        std::vector<Form> wanted;
        for (Collider2D* collider : object->GetComponents<Collider2D>()) {
            if (collider->IsActiveAndEnabled()) wanted.push_back(FormOf(*collider));
        }
        if (wanted != forms) Reshape(std::move(wanted));

        const Rigidbody2D* mover = Mover();
        body->SetType(mover ? b2_dynamicBody : b2_staticBody);
        // `Write` stores the pose it leaves behind, so a difference means that something else
        // moved the transform. Otherwise the body keeps Box2D's own position.
        if (const Vector3 now = Pose(); now != pose) {
            pose = now;
            body->SetTransform(Tame(Vector2(pose)), glm::radians(Tame(pose.z)));
        }
        if (mover) {
            // Comes after `Reshape` and `SetType`, since both can make Box2D work the mass out
            // anew.
            const b2MassData mass{.mass = 1, .center = {0, 0}, .I = 0};
            body->SetMassData(&mass);
            body->SetLinearVelocity(Tame(mover->velocity));
            body->SetGravityScale(Tame(mover->gravityScale));
        }
        return mover || !forms.empty();
    }

    void Write() {
        Rigidbody2D* mover = Mover();
        if (!mover) return;
        mover->velocity = {body->GetLinearVelocity().x, body->GetLinearVelocity().y};
        Transform& transform = object->GetTransform();
        transform.SetPosition({body->GetPosition().x, body->GetPosition().y, transform.Position().z});
        pose = Pose();
    }

    static const Form& FormBehind(b2Fixture& fixture) {
        return *reinterpret_cast<const Form*>(fixture.GetUserData().pointer);
    }

private:
    Rigidbody2D* Mover() const {
        auto* mover = object->GetComponent<Rigidbody2D>();
        return mover && mover->IsActiveAndEnabled() ? mover : nullptr;
    }

    // x, y and the angle.
    Vector3 Pose() const {
        return {Vector2(object->GetTransform().Position()), object->GetTransform().EulerAngles().z};
    }

    void Reshape(std::vector<Form> wanted) {
        while (b2Fixture* fixture = body->GetFixtureList()) body->DestroyFixture(fixture);
        // The old fixtures must be gone by now, as their user data points into the old `forms`.
        forms = std::move(wanted);
        for (const Form& form : forms) {
            b2CircleShape circle;
            circle.m_p = Tame(form.offset);
            circle.m_radius = TameLength(form.halfSize.x);
            b2PolygonShape box;
            box.SetAsBox(TameLength(form.halfSize.x), TameLength(form.halfSize.y), Tame(form.offset), 0);

            b2FixtureDef definition;
            definition.shape = form.round ? static_cast<b2Shape*>(&circle) : &box;
            definition.isSensor = form.isTrigger;
            // `form` refers to the element in `forms`, so `FormBehind` finds it for as long as the
            // vector is left alone. The shape may be a local, because Box2D clones it.
            definition.userData.pointer = reinterpret_cast<uintptr_t>(&form);
            body->CreateFixture(&definition);
        }
    }

    Ref<SceneObject> object;
    b2Body* body;
    std::vector<Form> forms;
    Vector3 pose;
};

// Contacts are told by comparing those of one step with the last one's. So no receiver runs inside Box2D, and a
// collider that is built anew does not seem to leave and come back.
class World {
public:
    World() {
        // `SetGravityScale` does not wake a sleeping body, so a change to it could go unheeded.
        world.SetAllowSleeping(false);
        Engine::Current().On(Phase::Physics, [this] { Step(); });
    }

    // `try_emplace` leaves an existing body alone, so several components of one object can all
    // call this.
    void Track(SceneObject& object) { bodies.try_emplace(object.GetInstanceID(), world, object); }

private:
    struct Contact {
        Ref<Collider2D> a, b;
        bool trigger;
    };
    using Contacts = std::map<std::tuple<uint32_t, uint32_t, bool>, Contact>;

    static void Tell(const Contact& contact, void (Collision2DReceiver::*event)(Collider2D&)) {
        for (const auto& [self, other] : {std::pair(contact.a, contact.b), std::pair(contact.b, contact.a)}) {
            // An earlier receiver may have destroyed either collider, so `self` is checked for
            // each side and `other` before each call.
            if (!self) continue;
            TellReceivers<Collision2DReceiver>(self->GetSceneObject(), [&](Collision2DReceiver& receiver) {
                if (other) (receiver.*event)(*other);
            });
        }
    }

    Contacts Touching() {
        Contacts found;
        for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext()) {
            // Box2D also lists pairs whose bounding boxes merely overlap.
            if (!contact->IsTouching()) continue;
            const Form& a = Body::FormBehind(*contact->GetFixtureA());
            const Form& b = Body::FormBehind(*contact->GetFixtureB());
            // Sorted ids make the key the same whichever way round Box2D reports the pair: 7 and 3
            // give (3, 7). With `trigger` in the key, a collider that becomes a trigger while
            // touching ends the old contact with an exit and begins a new one.
            const auto [first, second] = std::minmax({a.collider.Id().generation, b.collider.Id().generation});
            const bool trigger = a.isTrigger || b.isTrigger;
            found[{first, second, trigger}] = {a.collider, b.collider, trigger};
        }
        return found;
    }

    void Step() {
        for (auto entry = bodies.begin(); entry != bodies.end();) {
            entry = entry->second.Read() ? std::next(entry) : bodies.erase(entry);
        }
        world.Step(Time::FixedDeltaTime, VelocityIterations, PositionIterations);
        for (auto& [id, body] : bodies) body.Write();

        // Comes after every `Write`, so receivers find the scene at its new positions. They may
        // enable colliders, which can add to `bodies` but leaves `before` and `contacts` as they
        // are.
        const Contacts before = std::exchange(contacts, Touching());
        for (const auto& [key, contact] : before) {
            if (!contact.trigger && !contacts.contains(key)) Tell(contact, &Collision2DReceiver::OnCollisionExit2D);
        }
        for (const auto& [key, contact] : contacts) {
            if (!before.contains(key)) {
                Tell(contact, contact.trigger ? &Collision2DReceiver::OnTriggerEnter2D
                                              : &Collision2DReceiver::OnCollisionEnter2D);
            } else if (!contact.trigger) {
                Tell(contact, &Collision2DReceiver::OnCollisionStay2D);
            }
        }
    }

    // Declared before `bodies` and hence destroyed after them: `~Body` still needs the world.
    b2World world{{0, Gravity}};
    std::map<int, Body> bodies;  // by their object's instance id
    Contacts contacts;
};

}  // namespace

void Collider2D::Describe(Fields& fields) {
    fields("offset", offset);
    fields("isTrigger", isTrigger);
}

// Needs no counterpart on disabling: `Read` passes over disabled colliders in the next step.
void Collider2D::OnEnable() { Slot<World>().Track(GetSceneObject()); }

void BoxCollider2D::Describe(Fields& fields) {
    Collider2D::Describe(fields);
    fields("size", size);
}

void CircleCollider2D::Describe(Fields& fields) {
    Collider2D::Describe(fields);
    fields("radius", radius);
}

void Rigidbody2D::Describe(Fields& fields) {
    fields("velocity", velocity);
    fields("gravityScale", gravityScale);
}

void Rigidbody2D::OnEnable() { Slot<World>().Track(GetSceneObject()); }

}  // namespace torvane
