/*
 * Checks clips played by an Animator and particles drawn by a ParticleSystem, stepping time by
 * exact amounts. The animation tests share one table with a tile as its child, an animator that
 * moves the tile, and a listener that writes down the events it receives. The particle tests count
 * living particles, or render a frame and count its pixels.
 */
#include "engine/motion/animator.h"
#include "engine/motion/particle_system.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "support/pixels/pixel_test.h"

namespace torvane {
namespace {

using testing::ElementsAre;

struct Listener : Component, AnimationEventReceiver {
    void OnAnimationEvent(std::string_view name) override {
        // Recording comes first, because the next line may destroy the object that this listener
        // belongs to.
        heard.emplace_back(name);
        if (name == "vanish") DestroyImmediate(&GetSceneObject());
    }
    std::vector<std::string> heard;
};

class Animation : public EngineTest {
protected:
    // The first clip lists its events out of order on purpose, and the second has a track for a
    // child that does not exist. Neither may disturb playback. The members are initialised in the
    // order of their declaration, so table must stay ahead of the others.
    Animation() {
        const AnimationClip::Track slide{.path = "tile", .curve = {{{0, {0, 0, 0}}, {1, {10, 0, 0}}}}};
        animator.clips = {
            {.name = "idle", .parameter = "rest", .loop = true, .events = {{1, "end"}, {0, "begin"}}},
            {.name = "slide", .parameter = "go", .tracks = {{.path = "gone"}, slide}, .events = {{1, "hit"}}}};
    }

    SceneObject& table = SceneObject::Create();
    Transform& tile = SceneObject::Create("tile", &table.GetTransform()).GetTransform();
    Animator& animator = table.AddComponent<Animator>();
    Listener& listener = table.AddComponent<Listener>();
};

TEST_F(Animation, ALoopRaisesEachEventOnceARoundAndInOrder) {
    // The steps reach the end of the one-second round twice. The end of one round and the
    // beginning of the next fall into the same step, with "end" heard first.
    Step(9, 0.25);
    EXPECT_THAT(listener.heard, ElementsAre("begin", "end", "begin", "end", "begin"));

    // One step now spans a vast number of rounds, yet each event may be raised just once and the
    // step must finish.
    animator.speed = 1e30f;
    listener.heard.clear();
    Step();
    EXPECT_THAT(listener.heard, ElementsAre("end", "begin"));
}

TEST_F(Animation, AParameterSwitchesToAClipThatRunsAtTheSpeedAndHoldsItsEnd) {
    animator.SetBool("go", true);
    animator.speed = 2;
    Step(1, 0.125);
    // A step of 0.125 s at double speed is a quarter of the way from 0 to 10. The switch and the
    // first movement therefore happen in the same step.
    EXPECT_FLOAT_EQ(tile.LocalPosition().x, 2.5f);

    // With no parameter set there is no clip to switch to, so the current one runs on to its end
    // and stays there.
    animator.SetBool("go", false);
    Step(8, 0.125);
    EXPECT_FLOAT_EQ(tile.LocalPosition().x, 10);
    EXPECT_THAT(listener.heard, ElementsAre("hit"));

    animator.SetBool("rest", true);
    Step();
    EXPECT_EQ(animator.CurrentClipName(), "idle");
}

TEST_F(Animation, AnEventMayDestroyItsAnimator) {
    // Both events are due in the same step. After the first, animator and listener are gone, so
    // the second must not be delivered, and the second step must find nothing to run.
    animator.clips[0].events = {{0, "vanish"}, {0, "later"}};
    const Ref<Animator> handle = animator;
    Step(2);
    EXPECT_FALSE(handle);
}

using Particles = PixelTest;

TEST_F(Particles, EmissionKeepsItsDelayRateAndCapAndThenDiesOut) {
    auto& system = SceneObject::Create().AddComponent<ParticleSystem>();
    system.startDelay = 0.5f;
    system.duration = 1;
    system.loop = false;
    system.burstCount = 5;
    system.startLifetime = 2;
    // 32 steps of 1/64 add up to exactly 0.5, the delay, with no rounding.
    Step(32, 1.0 / 64);
    EXPECT_EQ(system.ParticleCount(), 0);
    Step(6, 0.25);
    // The burst gives 5 and one second of emission at the default rate gives 10. None has died, as
    // they live for 2 s.
    EXPECT_EQ(system.ParticleCount(), 15);
    // This brings the time since the first emission to 3.25 s, past the 1 s of emitting plus the 2
    // s that the last particle lives.
    Step(7, 0.25);
    EXPECT_FALSE(system.IsPlaying());

    system.rateOverTime = 1e30f;
    system.maxParticles = 40;
    system.Play();
    Step(3, 0.25);
    EXPECT_EQ(system.ParticleCount(), 40);
}

TEST_F(Particles, TheyFaceTheCameraStretchAlongTheirWayAndTakeOneCall) {
    auto& camera = SceneObject::Create().AddComponent<Camera>();
    camera.orthographic = true;
    // Half the height of a picture of 240 rows, so one unit of the world is one pixel.
    camera.orthographicSize = 120;
    camera.GetTransform().SetPosition({-100, 0, 0});
    camera.GetTransform().SetEulerAngles({0, 90, 0});
    auto& object = SceneObject::Create();
    object.GetTransform().SetEulerAngles({90, 0, 0});
    auto& system = object.AddComponent<ParticleSystem>();
    system.burstCount = 50;
    system.spreadAngle = 0;
    // Just enough speed to give each particle a direction to stretch along, without moving it
    // visibly.
    system.startSpeed = 0.001f;
    system.startSize = 20;
    system.startColor = {1, 0, 0};
    auto& renderer = object.AddComponent<ParticleSystemRenderer>();
    Step();
    EXPECT_THAT(PixelAt(160, 120), IsColor({1, 0, 0}));
    EXPECT_EQ(Graphics::Stats().drawCalls, 1);

    renderer.SetMaterial(Material::Create("UI/Default"));
    renderer.renderMode = ParticleRenderMode::Stretch;
    renderer.lengthScale = 5;
    Step();
    // A length of 5 * 20 = 100 by a width of 20 is 2000 pixels around the middle. The same count
    // over the whole picture shows that nothing is drawn outside that strip.
    EXPECT_EQ(CountPixels({110, 110, 100, 20}, {1, 0, 0}), 2000);
    EXPECT_EQ(CountPixels({0, 0, 320, 240}, {1, 0, 0}), 2000);
}

}  // namespace
}  // namespace torvane
