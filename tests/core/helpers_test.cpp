/*
 * Exercises a pool of scene objects, a pool of plain values and geometry helpers that mostly
 * ignore height. The scene pool test follows four cards through hand-out, return and destruction.
 * Destroy takes effect only after Step(), and a Ref to a destroyed object then reads as false.
 */
#include "core/core_hooks.h"
#include "core/gutil.h"
#include "core/object_pool.h"
#include "core/scene_object_pool.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

using CoreHelpers = EngineTest;

TEST_F(CoreHelpers, ScenePoolHandsOutRedundantObjectsFirstAndNeverADeadOne) {
    Transform& root = SceneObject::Create("root").GetTransform();
    SceneObjectPool pool("cards", SceneObject::CreateTemplate("card"), 2, &root);
    const Ref<SceneObject> cards[] = {pool.GetObject(), pool.GetObject(), pool.GetObject(), pool.GetObject()};

    // A wrong pool name is logged and the card stays active, so it is not taken back.
    pool.RecycleObject("chips", cards[0].Get());
    EXPECT_TRUE(log.Has("incorrect pool cards "));
    EXPECT_TRUE(cards[0]->ActiveSelf());

    for (const auto& card : cards) pool.RecycleObject("cards", card.Get());
    EXPECT_EQ(root.ChildCount(), 4);
    EXPECT_FALSE(cards[3]->ActiveSelf());
    EXPECT_EQ(&pool.GetObject(), cards[3].Get());
    EXPECT_TRUE(cards[3]->ActiveSelf());

    pool.DestroyRedundantObjects();
    // This card dies without the pool being told. The next request must pass over it and return
    // cards[0].
    Destroy(cards[1].Get());
    Step();
    EXPECT_FALSE(cards[2]);
    EXPECT_EQ(&pool.GetObject(), cards[0].Get());

    pool.AddObjectToPool(cards[0].Get());
    // cards[3] is still handed out, so it is the one child that remains.
    pool.DestroyAllObjects();
    Step();
    EXPECT_EQ(root.ChildCount(), 1);
}

TEST_F(CoreHelpers, StackPoolReportsADoubleReleaseAndRefusesToInvent) {
    int resets = 0;
    ObjectPool<int> pool([](int& n) { n *= 10; }, [&](int&) { ++resets; });
    EXPECT_THROW(pool.Get(), InvalidOperationException);
    // The pool cannot create values, so its total is set by hand. Three releases leave three
    // inactive, the repeated 2 included; one Get leaves 2 inactive and 5 - 2 = 3 active.
    pool.countAll = 5;
    for (const int n : {1, 2, 2}) pool.Release(n);
    EXPECT_EQ(log.Count("already released to pool"), 1);
    EXPECT_EQ(pool.Get(), 20);
    EXPECT_EQ(std::tuple(resets, pool.countInactive(), pool.countActive()), std::tuple(3, 2, 3));
}

TEST_F(CoreHelpers, GeometryWorksInTheHorizontalPlane) {
    Transform& from = SceneObject::Create().GetTransform();
    Transform& to = SceneObject::Create().GetTransform();
    from.SetPosition({0, 5, 0});
    to.SetPosition({3, -2, 4});
    EXPECT_FLOAT_EQ(GUtil::GetDistance(from, to), 5);
    EXPECT_EQ(GUtil::GetVetor(from.Position(), to.Position()), Vector3(3, 5, 4));
    EXPECT_NEAR(GUtil::GetPosition(2, 90, {1, 1, 1}).z, 3, 1e-5);
    EXPECT_NEAR(GUtil::Angle(2, FromEuler({0, 90, 0}), {0, 0, 0}, {1, 0, 1}), 45, 1e-3);

    // The target lies 45 degrees off the forward axis, between 44 and 46. With the last argument
    // true, its distance of about 7.07 also counts against the 1.
    EXPECT_FALSE(GUtil::IsIn({0, 0, 0}, {0, 0, 1}, {5, 0, 5}, 1, 44, false));
    EXPECT_TRUE(GUtil::IsIn({0, 0, 0}, {0, 0, 1}, {5, 0, 5}, 1, 46, false));
    EXPECT_FALSE(GUtil::IsIn({0, 0, 0}, {0, 0, 1}, {5, 0, 5}, 1, 46, true));
    EXPECT_TRUE(GUtil::IsIn({0, 0, 0}, {0, 0, 0}, {5, 0, 5}, 1, 0, false));

    EXPECT_EQ(GUtil::ResetPoint({1, 2, 3}), Vector3(1, 2, 3));
    // Without a hook the point comes back unchanged; with it, the ray runs straight down from
    // height 2 to 0.
    Slot<CoreHooks>().raycast = [](const Ray& ray) { return ray.origin + ray.direction * 2.0f; };
    EXPECT_EQ(GUtil::ResetPoint({1, 2, 3}), Vector3(1, 0, 3));
}

}  // namespace
}  // namespace torvane
