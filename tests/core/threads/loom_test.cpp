/*
 * Checks the dispatcher that carries work to the main thread and the worker pool beside it.
 * QueueOnMainThread collects actions, at once or after a delay, and Step() runs a pass over them;
 * RunAsync hands work to the workers. Each action appends a letter to `order`, which shows what
 * ran and when.
 */
#include "core/loom.h"

#include <latch>

#include "core/core_hooks.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

class LoomTest : public EngineTest {
protected:
    Loom::Work Note(char c) {
        return [this, c] { order += c; };
    }
    std::string order;
};

TEST_F(LoomTest, APassRunsInQueueOrderAndSurvivesAFailure) {
    // A null action is dropped without being counted, hence 7 below and not 8.
    Loom::QueueOnMainThread(nullptr);
    Loom::QueueOnMainThread(Note('x'), 0.02f);
    Loom::QueueOnMainThread(Note('y'), 0.01f);
    Loom::QueueOnMainThread(Note('a'));
    Loom::QueueOnMainThread([&] {
        Loom::QueueOnMainThread(Note('n'));
        // Any delay other than zero, even a negative one, joins the delayed list, which runs after
        // the immediate actions of the same pass. 'z' therefore runs now, while 'n' waits for the
        // next pass.
        Loom::QueueOnMainThread(Note('z'), -1);
        throw IOException("broken");
    });
    Loom::QueueOnMainThread(Note('b'));
    Step();
    EXPECT_EQ(order, "abxyz");
    Step();
    EXPECT_EQ(order, "abxyzn");
    EXPECT_EQ(log.TakeErrors("Loom main-thread callback failed\nIOException: broken"), 1);
    EXPECT_EQ(
        std::tuple(Loom::TotalQueuedActionCount(), Loom::TotalExecutedActionCount(), Loom::CallbackFailureCount()),
        std::tuple(7, 7, 1));
    EXPECT_EQ(std::tuple(Loom::PeakPendingActionCount(), Loom::PeakPendingDelayedCount()), std::tuple(3, 3));
}

TEST_F(LoomTest, DelaysFollowGameTime) {
    Loom::QueueOnMainThread(Note('a'), 1);
    Time::SetTimeScale(0);
    StepFor(3);
    Time::SetTimeScale(2);
    // At double speed 0.4 seconds count as 0.8, and 0.2 more bring game time to 1.2, past the
    // delay of 1.
    StepFor(0.4);
    EXPECT_EQ(order, "");
    StepFor(0.2);
    EXPECT_EQ(order, "a");
}

TEST_F(LoomTest, OnlyTheCurrentDispatchersEndFailsRequestsAndDropsActions) {
    std::string reason;
    Slot<CoreHooks>().failAllRequests = [&](const std::string& text) {
        order += 'F';
        reason = text;
    };
    const Ref<Loom> first = Loom::Current();
    Loom& second = SceneObject::Create().AddComponent<Loom>();
    EXPECT_FALSE(second.Enabled());
    DestroyImmediate(&second);
    EXPECT_EQ(Loom::Current(), first.Get());

    // 'x' is dropped with its dispatcher, while 'a', queued afterwards, still runs.
    Loom::QueueOnMainThread(Note('x'));
    DestroyImmediate(first.Get());
    Loom::QueueOnMainThread(Note('a'));
    Step(2);
    EXPECT_EQ(order, "Fa");
    EXPECT_EQ(reason, "HTTP request cancelled: the dispatcher was destroyed");
    engine->Stop();
    EXPECT_EQ(Loom::Current(), nullptr);
}

TEST_F(LoomTest, EightWorkersShareABurstAndReportToTheMainThread) {
    Loom::Initialize();
    // The latches hold every worker busy, so a job from the burst could only run on a thread
    // beyond the limit.
    std::latch started(Loom::MaxThreads);
    std::latch release(1);
    for (int i = 0; i < Loom::MaxThreads; ++i) {
        Loom::RunAsync([&] {
            started.count_down();
            release.wait();
            throw IOException("only counted");
        });
    }
    for (int i = 0; i < 100; ++i) Loom::RunAsync([&] { Loom::QueueOnMainThread(Note('.')); });
    started.wait();
    EXPECT_EQ(Loom::TotalQueuedActionCount(), 0);
    release.count_down();
    EXPECT_TRUE(StepUntil([&] { return order.size() == 100; }));

    std::atomic<int> finished = 0;
    for (int i = 0; i < 100; ++i) Loom::RunAsync([&] { ++finished; });
    // Stop() returns only after the queued jobs have run.
    engine->Stop();
    EXPECT_EQ(finished, 100);
    EXPECT_EQ(Loom::AsyncCallbackFailureCount(), Loom::MaxThreads);
}

}  // namespace
}  // namespace torvane
