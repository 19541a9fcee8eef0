/*
 * Checks ray casts, the 3D body and the 2D contacts by placing named objects and stepping the
 * engine. Place creates an object, moves it and returns the component asked for, which the test
 * then adjusts. Contacts listens on an object and keeps what it hears as text, so that a whole
 * fall can be compared as one list. The results rest on the default shapes, a box of side 1 and a
 * ball of radius 0.5.
 */
#include "engine/motion/physics.h"

#include <limits>

#include "engine/motion/physics_2d.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

using testing::ElementsAre;

// A NaN in the position makes the comparison false, so it fails instead of slipping through.
MATCHER_P(IsAt, place, "") { return glm::distance(arg, place) < 1e-3f; }

// Keeps each run of one event as one entry.
struct Contacts : Component, Collision2DReceiver {
    void OnCollisionEnter2D(Collider2D& other) override { heard.push_back("enter " + other.Name()); }
    void OnCollisionStay2D(Collider2D& other) override {
        // Reading the last entry is valid because an enter has been recorded before the first
        // stay.
        if (heard.back() != "stay " + other.Name()) heard.push_back("stay " + other.Name());
    }
    void OnCollisionExit2D(Collider2D& other) override { heard.push_back("exit " + other.Name()); }
    void OnTriggerEnter2D(Collider2D& other) override {
        heard.push_back("trigger " + other.Name());
        // Destroys the other collider while its own contact is being reported, which the physics
        // step has to survive.
        if (other.Name() == "coin") DestroyImmediate(&other.GetSceneObject());
    }
    std::vector<std::string> heard;
};

class PhysicsTest : public EngineTest {
protected:
    template <class T>
    static T& Place(std::string name, Vector3 position) {
        auto& object = SceneObject::Create(std::move(name));
        object.GetTransform().SetPosition(position);
        return object.AddComponent<T>();
    }
};

TEST_F(PhysicsTest, ARayHitsTheNearestShapeAsItIsTurnedAndScaled) {
    auto& box = Place<BoxCollider>("box", {0, 0, 10});
    // The turn lays the long side of 4 along z, so the box covers 8 to 12 in z but only 0.5 to
    // each side in x.
    box.GetTransform().SetEulerAngles({0, 90, 0});
    box.GetTransform().SetLocalScale({4, 1, 1});
    auto& ball = Place<SphereCollider>("ball", {0, 0, 5e4f});
    // A sphere stays round and takes the largest scale: 0.5 * 6 = 3. That is why it is hit at 5e4
    // - 3, and by the ray that passes the box at x = 0.6.
    ball.GetTransform().SetLocalScale({1, 6, 1});

    // The direction has a length of 7, but the distance comes back in units of the world: 8.
    auto hit = Physics::Raycast({{0, 0, 0}, {0, 0, 7}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.Get(), &box);
    EXPECT_NEAR(hit->distance, 8, 1e-4);
    EXPECT_THAT(hit->normal, IsAt(Vector3(0, 0, -1)));

    // From inside the box, and past its narrow side.
    EXPECT_THAT(Physics::Raycast({{0, 0, 10}}).value().point, IsAt(Vector3(0, 0, 5e4f - 3)));
    EXPECT_EQ(Physics::Raycast({{0.6f, 0, 0}}).value().collider.Get(), &ball);
    // Away from both shapes, past them at a slant, and a ray with no direction at all.
    for (const Vector3& direction : {Vector3(0, 0, -1), Vector3(0, 1, 1), Vector3()})
        EXPECT_FALSE(Physics::Raycast({{}, direction}));
    box.SetEnabled(false);
    ball.GetSceneObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast({}));
}

TEST_F(PhysicsTest, AForceActsForOneStep) {
    auto& body = Place<Rigidbody>("die", {});
    body.mass = 2;
    body.AddForce({500, 0, 0});
    Step(4, 0.2525);
    // The result fits fixed steps of 0.02 s. The force gives 500 / 2 * 0.02 = 5 units a second in
    // one of them, and the 1.01 s hold 50, which is one second of travel. A force that lasted
    // longer would carry the body further.
    EXPECT_THAT(body.GetTransform().Position(), IsAt(Vector3(5, 0, 0)));
}

TEST_F(PhysicsTest, ABallFallsThroughTriggersRestsOnTheFloorAndLeavesWhenLifted) {
    auto& floor = Place<BoxCollider2D>("floor", {});
    Place<BoxCollider2D>("gate", {0, 5, 0}).isTrigger = true;
    Place<CircleCollider2D>("coin", {0, 3, 0}).isTrigger = true;
    SceneObject& ball = Place<CircleCollider2D>("ball", {0, 7, 4}).GetSceneObject();
    ball.AddComponent<Rigidbody2D>();
    auto& contacts = ball.AddComponent<Contacts>();
    auto& floorContacts = floor.GetSceneObject().AddComponent<Contacts>();
    StepFor(2);
    // The floor's top is at 0.5 and the ball's radius is 0.5, so its centre rests at 1. The
    // simulation is flat and must leave z alone.
    EXPECT_NEAR(ball.GetTransform().Position().y, 1, 0.03);
    EXPECT_EQ(ball.GetTransform().Position().z, 4);

    // Resizing the floor under a resting ball must not report a new exit and enter; the lists
    // below hold just one of each.
    floor.size.x = 9;
    StepFor(0.2);
    ball.GetTransform().SetPosition({20, 0, 0});
    StepFor(0.2);
    EXPECT_THAT(contacts.heard, ElementsAre("trigger gate", "trigger coin", "enter floor", "stay floor", "exit floor"));
    EXPECT_THAT(floorContacts.heard, ElementsAre("enter ball", "stay ball", "exit ball"));
}

TEST_F(PhysicsTest, WildNumbersDoNotStopTheProcess) {
    Place<BoxCollider2D>("floor", {});
    // Zero gives a box without area, -3e38 is close to the limit of a float so that sums can
    // overflow, and NaN fails every comparison. Each goes into position, size, offset, velocity
    // and gravity at once.
    for (const float wild : {0.0f, -3e38f, std::numeric_limits<float>::quiet_NaN()}) {
        auto& box = Place<BoxCollider2D>("wild", Vector3(wild));
        box.size = box.offset = Vector2(wild);
        auto& body = box.GetSceneObject().AddComponent<Rigidbody2D>();
        body.velocity = Vector2(wild);
        body.gravityScale = wild;
    }
    StepFor(0.5);
    // The wild bodies may end up anywhere, but the floor must not be dragged along.
    EXPECT_EQ(SceneObject::Find("floor")->GetTransform().Position(), Vector3());
}

}  // namespace
}  // namespace torvane
