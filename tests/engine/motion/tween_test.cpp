/*
 * Steps the engine through half-second tweens and compares the transforms midway and after the
 * end. A first step of 0.25 seconds lands exactly in the middle; the later steps run past the end,
 * to show that nothing moves on or completes late.
 */
#include "engine/motion/tween.h"

#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

using TweenTest = EngineTest;

TEST_F(TweenTest, LandsExactlyAndCompletesOnce) {
    Transform& chip = SceneObject::Create().GetTransform();
    chip.SetLocalEulerAngles({0, 0, 10});
    int completions = 0;
    Tween::LocalJump(chip, {100, 0, 0}, 40, 0.5f).OnComplete([&] { ++completions; });
    Tween::LocalRotate(chip, {0, 0, 330}, 0.5f);

    Step(1, 0.25);
    EXPECT_EQ(chip.LocalPosition(), Vector3(50, 40, 0));
    // From 10 down to -30 is 40 degrees. Three quarters are done at half time, which gives -20,
    // read as 340.
    EXPECT_NEAR(chip.LocalEulerAngles().z, 340, 0.01) << "the short way is backwards";
    Step(3, 0.25);
    EXPECT_EQ(chip.LocalPosition(), Vector3(100, 0, 0));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KilledOrOrphanedTweenNeverCompletes) {
    Transform& killed = SceneObject::Create().GetTransform();
    Transform& orphan = SceneObject::Create().GetTransform();
    const Tween first = Tween::LocalMoveX(killed, 100, 0.5f).OnComplete([] { FAIL(); });
    const Tween second = Tween::Scale(orphan, {}, 0.5f).OnComplete([] { FAIL(); });
    Destroy(&orphan.GetSceneObject());
    Step(1, 0.25);
    first.Kill();
    StepFor(1);
    // Stays where the kill left it.
    EXPECT_EQ(killed.LocalPosition().x, 75);
    EXPECT_FALSE(first.IsActive() || second.IsActive());
}

}  // namespace
}  // namespace torvane
