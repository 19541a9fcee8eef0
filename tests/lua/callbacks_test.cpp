/*
 * Checks how Lua functions held by the engine are released, and how Lua coroutines wait on engine
 * work. The first tests drive LuaCallbackLifetime alone: a registration has a detach action and,
 * optionally, an expiry test, and pruning or disposal runs the detach. The slot tests go through a
 * running host, where owners, account resets and the end of the host decide what a slot still
 * holds. The Waits tests start a coroutine with Begin, step frames, and read the global "resumed"
 * to see whether and when it went on.
 */
#include <thread>

#include "binding/surface.h"
#include "engine/scene/scene_object.h"
#include "lua/callback_slots.h"
#include "support/host/host_test.h"

namespace torvane {
namespace {

using ::testing::HasSubstr;

// Pruning reaches b and c, whose expiry tests say yes: c is traced and b throws. Disposal then
// runs a, and b throws again but stays registered, so Count is 1. The second disposal retries b
// alone, which completes "cab". New registrations are refused from the first disposal on, even
// though it failed.
TEST(CallbackLifetime, AFailedDetachStopsNoOtherAndIsTriedAgain) {
    LuaCallbackLifetime registry;
    std::string trace;
    bool broken = true;
    const auto a = registry.Register([&] { trace += 'a'; });
    // While broken is set, the throw leaves the expression before anything is appended, so a
    // failed attempt leaves no mark in the trace.
    const auto b = registry.Register([&] { trace += broken ? throw IOException("b") : 'b'; }, [] { return true; });
    const auto c = registry.Register([&] { trace += 'c'; }, [] { return true; });

    EXPECT_RAISES(registry.PruneExpired(), AggregateException, "Expired callback owners failed to detach");
    EXPECT_RAISES(registry.Dispose(), AggregateException, "Lua callback owners failed to detach");
    EXPECT_EQ(registry.Count(), 1);
    EXPECT_RAISES(registry.Register([] {}), ObjectDisposedException, "LuaCallbackLifetime");
    broken = false;
    registry.Dispose();
    EXPECT_EQ(trace, "cab");
}

// The last registration has to be detached first: its action clears the other three, whose own
// actions would fail the test. Dropping a registration object therefore ends it without running
// its detach. The action also destroys its own registration, prunes again from inside the pass and
// registers anew; that last one has no expiry test, hence a Count of 1 and a WatchedCount of 0.
TEST(CallbackLifetime, DetachActionsMayChangeTheRegistryUnderThePass) {
    LuaCallbackLifetime registry;
    std::vector<LuaCallbackLifetime::Registration> held;
    for (int i = 0; i < 3; ++i) held.push_back(registry.Register([] { FAIL(); }, [] { return true; }));
    held.push_back(registry.Register(
        [&] {
            held.clear();
            registry.PruneExpired();
            held.push_back(registry.Register([] {}));
        },
        [] { return true; }));
    registry.PruneExpired();
    EXPECT_EQ(registry.Count(), 1);
    EXPECT_EQ(registry.WatchedCount(), 0);

    std::thread([&] { EXPECT_RAISES(registry.PruneExpired(), InvalidOperationException, "the VM thread"); }).join();
}

class CallbackSlots : public HostTest {
protected:
    // Evaluates a new function at each call, so two results are different functions even though
    // they raise the same global counter.
    LuaFunctionHandle Counter() { return Eval<LuaFunctionHandle>("function() calls = (calls or 0) + 1 end"); }
    LuaCallbackLifetime& registry = host->CallbackLifetime();
};

TEST_F(CallbackSlots, AnAccountResetDropsOnlyWhatIsScopedToTheAccount) {
    LuaCallbackSlot plain, scoped(true);
    plain.SetValue(Counter());
    scoped.SetValue(Counter());
    // Two account callbacks remain before the reset: the one in the scoped slot and the first one
    // registered here, since the second is disposed at once. Collecting garbage must not end the
    // first, although the script keeps no reference to its registration. During the reset it tries
    // to register another and stores the refusal.
    Lua(R"(local registry = Host.LuaManager.Instance.CallbackLifetime
           registry:RegisterAccount(function() _, refusal = pcall(registry.RegisterAccount, registry, print) end)
           registry:RegisterAccount(error):Dispose()
           collectgarbage()
           assert(registry.AccountCount == 2)
           registry:ResetAccount())");
    EXPECT_THAT(Show("refusal"), HasSubstr("Account callback reset in progress"));
    EXPECT_TRUE(plain.Value());
    EXPECT_FALSE(scoped.Value());
    plain.SetValue(nullptr);
    EXPECT_EQ(registry.Count(), 0);
}

// Reading a slot after its owner is gone drops the function on the spot, so one watched entry is
// left, that of the slot nobody read. The next frame prunes it.
TEST_F(CallbackSlots, TheFunctionOfADestroyedOwnerGoesAtTheNextReadOrFrame) {
    SceneObject& owner = SceneObject::Create();
    LuaCallbackSlot read, unread;
    read.SetOwned(Counter(), owner);
    unread.SetOwned(Counter(), owner);
    DestroyImmediate(&owner);
    EXPECT_FALSE(read.Value());
    EXPECT_RAISES(read.SetOwned(Counter(), owner), ObjectDisposedException, "Ploxa callback owner");
    EXPECT_EQ(registry.WatchedCount(), 1);
    Step();
    EXPECT_EQ(registry.Count(), 0);
}

// The action mixes a Lua function with a host handler. The first call reaches both; once the host
// is destroyed, the slot keeps just the handler, so the second call brings hostCalls to 2. Storing
// the mixed action again is refused, because it still contains the Lua part.
TEST_F(CallbackSlots, HostHandlersOutliveTheLuaHost) {
    SceneObject& object = SceneObject::Create();
    int hostCalls = 0;
    Action<SceneObject&> mixed = ToAction<SceneObject&>(Counter());
    mixed += [&](SceneObject&) { ++hostCalls; };
    LuaObjectActionSlot slot;
    slot.SetOwned(mixed, object);
    slot.Value()(object);
    EXPECT_EQ(Show("calls"), "1");

    DestroyImmediate(host.Get());
    EXPECT_RAISES(slot.SetValue(mixed), InvalidOperationException, "Lua delegate requires an active VM owner");
    EXPECT_EQ(slot.Value().Count(), 1u);
    slot.Value()(object);
    EXPECT_EQ(hostCalls, 2);
}

TEST_F(CallbackSlots, AnOwnedCallbackIsSpentEvenByACallThatFails) {
    LuaOwnedCallback once(Eval<LuaFunctionHandle>("function() error('once') end"), host->SharedCallbackLifetime());
    // The callback registers itself with the lifetime when built; the failing call below must
    // release that entry too.
    EXPECT_TRUE(!once.Matches(Counter()) && registry.Count() == 1);
    EXPECT_RAISES(once.InvokeOnce(), LuaException, "once");
    EXPECT_FALSE(once.InvokeOnce());
    EXPECT_EQ(registry.Count(), 0);
}

// Work for scripts to wait on.
struct Job : AsyncOperation {
    bool IsDone() const override { return done; }
    bool done = false;
};

// With frames at 0 it finishes or throws without waiting. The log line proves that the work ran to
// its end, which the stop tests look for.
Routine Work(int frames, bool fails) {
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    if (fails) throw IOException("the work failed");
    Log::Info("the work is done");
}

void BindWork(ScriptSurface& surface) {
    surface.Host().Class<Job, AsyncOperation>("Job").Constructor<>().Field("done", &Job::done).Static("Work", &Work);
}

class Waits : public HostTest {
protected:
    Waits() : HostTest({BindWork}) {}
    // StartCoroutine runs the function up to its first wait right away. The counter rises only if
    // the engine resumes it past the wait.
    void Begin(const std::string& wait) {
        Lua("resumed = 0; co = StartCoroutine(function() " + wait + " resumed = resumed + 1 end)");
    }
};

// The number is the frame at which the coroutine must go on. For 3, it is still waiting after two
// steps, and the two steps that follow must resume it exactly once. For 1, the first check runs
// with no step at all, so even work that is already done may not resume it within the starting
// call.
TEST_F(Waits, ResumeOnceAndNeverBeforeTheCoroutineHasYielded) {
    const std::pair<const char*, int> framesOf[] = {
        {"Yield()", 1},
        {"WaitForSeconds(0)", 1},
        {"WaitForSeconds(0.09)", 3},
        {"Yield(Ploxa.WaitForSeconds(0.09))", 3},
        {"WaitForFixedUpdate()", 1},
        {"WaitForEndOfFrame()", 1},
        {"Yield(Host.Job.Work(0, false))", 1},
        {"local job = Host.Job() job.done = true Yield(job)", 1},
        {"local job = Host.Job() StartCoroutine(function() Yield() Yield() job.done = true end) Yield(job)", 2},
        {"Yield(Host.Job.Work(3, false))", 3},
    };
    for (const auto& [wait, frames] : framesOf) {
        Begin(wait);
        // Drops the script's last reference, so the engine itself has to keep the waiting
        // coroutine alive.
        Lua("co = nil; collectgarbage()");
        Step(frames - 1);
        EXPECT_EQ(Show("resumed"), "0") << wait;
        Step(2);
        EXPECT_EQ(Show("resumed"), "1") << wait;
    }
}

// Three ways to end a wait: stopping the coroutine, deactivating the scene object, closing the
// host. Work of 2 frames would be over well within the 4 steps. Stopping twice or stopping nil is
// harmless, and reactivating the object does not revive the wait.
TEST_F(Waits, AStoppedOrCancelledWaitNeverResumesAndEndsItsWork) {
    Begin("Yield(Host.Job.Work(2, false))");
    Lua("StopCoroutine(co) StopCoroutine(co) StopCoroutine(nil)");
    Step(4);
    EXPECT_EQ(Show("resumed"), "0");

    Begin("Yield(Host.Job.Work(2, false))");
    host->GetSceneObject().SetActive(false);
    EXPECT_THAT(LuaError("StartCoroutine(Yield)"), HasSubstr("Ploxa coroutine host"));
    host->GetSceneObject().SetActive(true);
    Step(4);
    EXPECT_EQ(Show("resumed"), "0");

    Begin("Yield(Host.Job.Work(2, false))");
    host->Close();
    Step(4);
    EXPECT_FALSE(log.Has("the work is done"));
}

// The resume by hand moves the coroutine from its one-frame wait to the long one. The wake-up
// still due for the first must not end the second.
TEST_F(Waits, AnAbandonedWaitDoesNotEndTheNextOne) {
    Begin("Yield() WaitForSeconds(10)");
    Lua("coroutine.resume(co)");
    Step(3);
    EXPECT_EQ(Show("resumed"), "0");
}

TEST_F(Waits, AWaitLeftBehindByAHandResumeNeverResumesAnything) {
    // A generator resumed by hand while it waits: the engine must not resume it at its own later yield, nor once it
    // has ended.
    Lua(R"(stale = 0
           gen = coroutine.create(function() WaitForSeconds(0.05) coroutine.yield('own') stale = stale + 1 end)
           done = coroutine.create(function() Yield() end)
           for _, co in ipairs{gen, gen, done, done} do coroutine.resume(co) end)");
    Step(4);
    EXPECT_EQ(Show("stale, coroutine.status(gen), coroutine.status(done)"), "0, suspended, dead");
}

TEST_F(Waits, FailuresAreReportedOnceWithTheirTraceback) {
    EXPECT_THAT(LuaError("WaitForSeconds(1)"), HasSubstr("Ploxa wait requires a Lua coroutine"));
    EXPECT_THAT(LuaError("StartCoroutine(function() Yield{} end)"), HasSubstr("Yield: the value must be"));

    for (const char* wait : {"Yield(Host.Job.Work(0, true))", "Yield(Host.Job.Work(1, true))"}) {
        Begin(wait);
        Step(3);
        EXPECT_EQ(log.TakeErrors("the work failed"), 1);
        EXPECT_EQ(Show("resumed"), "0");
    }
    Begin("Yield()\n error('late')");
    Step(3);
    EXPECT_EQ(log.TakeErrors("test:2: late\nstack traceback"), 1);
}

}  // namespace
}  // namespace torvane
