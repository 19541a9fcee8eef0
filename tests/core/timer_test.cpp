/*
 * Drives the timer manager by calling Update with chosen tick lengths, from C++ and from Lua, and
 * checks which callbacks fire, with what value and how many timers remain. C++ callbacks record
 * into `fired` and Lua callbacks into the table `seen`. The manager is static and reached from Lua
 * as T, so both sides work on the same timers.
 */
#include <cmath>

#include "core/bindings.h"
#include "core/timer_manager.h"
#include "support/host/host_test.h"

namespace torvane {
namespace {

using namespace ::testing;

class TimerTest : public HostTest {
protected:
    TimerTest() : HostTest({BindCore}) {
        Lua("T = Host.TimerManager; seen = {}; function See(x) seen[#seen + 1] = x end");
    }

    Action<float> Recorder() {
        return [this](float seconds) { fired.push_back(seconds); };
    }
    std::string Seen() { return Show("table.concat(seen, ' ')"); }

    std::vector<float> fired;
};

TEST_F(TimerTest, ABacklogIsSpreadOverTicksAndNotLost) {
    // Ten firings are due after the first tick, but one tick gives a timer at most 4: 4, then 8,
    // then the last 2. The two ticks that left some over are the two clamps counted below.
    TimerManager::AddDelayHandler(Recorder(), 1, 10);
    std::vector<size_t> counts;
    for (const float seconds : {10.0f, 0.016f, 0.016f, 5.0f}) {
        TimerManager::Update(seconds);
        counts.push_back(fired.size());
    }
    EXPECT_THAT(counts, ElementsAre(4, 8, 10, 10));
    EXPECT_EQ(fired[0], 1);
    EXPECT_EQ(Show("T.TotalCatchUpClampCount, T.TimerInfoCount, T.PeakTimerInfoCount"), "2, 0, 1");
}

TEST_F(TimerTest, TheHostGetsTheAverageAndLuaTheTick) {
    SetGlobal("timer", TimerManager::AddDelayHandler(Recorder(), 1, 1));
    // Time that passes during a pause is not made up: the 9 seconds leave no trace.
    Lua("timer.LuaDelayHandler = See; timer.Pause = true; T.Update(9); timer.Pause = false");
    // Three ticks make 1.125 seconds, the first sum past the delay of 1. The host callback
    // receives that sum and the Lua callback the tick of 0.375. All these values are exact in
    // binary, so they can be compared directly.
    for (int i = 0; i < 4; ++i) TimerManager::Update(0.375f);
    EXPECT_THAT(fired, ElementsAre(1.125f));
    EXPECT_EQ(Seen(), "0.375");
}

TEST_F(TimerTest, ATimerReArmedInItsOwnFiringStartsAFullDelayLaterAndFiresEveryTime) {
    // Re-armed at 1 s, so the new callback fires at 2, 3 and 4 s: once a tick of 1 s, and all three after a stall.
    Lua(R"(function Rearm(t) t.LuaDelayHandler = function() See('new') end end
           timer = T.AddLuaDelayHandler(function() See('old') Rearm(timer) end, 1, 3))");
    for (int tick = 0; tick < 5; ++tick) Lua("T.Update(1) See('|')");
    EXPECT_EQ(Seen(), "old | new | new | new | |");

    // Setting the handler also restarts the count, so three new firings follow the old one. The
    // second tick of 10 seconds finds nothing left to run.
    Lua(R"(seen = {}
           timer = T.AddLuaDelayHandler(function() See('old') Rearm(timer) end, 1, 3)
           T.Update(1) T.Update(10) T.Update(10))");
    EXPECT_EQ(Seen(), "old new new new");

    // A callback that lowers the count ends a catch-up at once.
    Lua(R"(seen = {}
           timer = T.AddLuaDelayHandler(function() See('x') timer.RepeatTimes = 1 end, 1, 4)
           T.Update(10))");
    EXPECT_EQ(Seen(), "x");
}

TEST_F(TimerTest, UnusableTimesAreCorrected) {
    // A delay of 0 and one of NaN are both corrected and counted, and 0 repeats become 1. A
    // negative, NaN or infinite tick counts as 0 seconds, as 1e300 does not fit a float; the plain
    // handler still hears 0.0 each time.
    Lua(R"(assert(T.AddHandler(nil) == nil and T.AddLuaDelayHandler(nil, 1, 1) == nil)
           timer = T.AddLuaDelayHandler(function() See('delay') end, 0, 0)
           timer.DelayTime = 0/0
           T.AddHandler(See)
           T.Update(-1); T.Update(0/0); T.Update(1e300))");
    EXPECT_EQ(Seen(), "0.0 0.0 0.0");
    EXPECT_EQ(Show("timer.RepeatTimes, T.TotalInvalidDelayCount"), "1, 2");
    EXPECT_TRUE(log.Has("Invalid timer delay normalized to 0.001. TimerId=1, Delay=0"));
}

TEST_F(TimerTest, CallbacksMayRemoveAddFailAndTickWithoutHarmingOthers) {
    // The first timer removes itself with two firings outstanding, and neither those nor its
    // second handler may run. The failing timer is dropped too. The 50 timers added during the
    // tick get none of its 3 seconds, and the nested Update is skipped, so 51 remain: those 50 and
    // 'last'.
    Lua(R"(own = T.AddDelayHandler(function() See('own'); T.RemoveHandler(own); own = nil; collectgarbage() end, 1, 5)
           own.LuaDelayHandler = function() See('after removal') end
           T.AddLuaHandler(function() error('broken') end)
           T.AddLuaDelayHandler(function()
               for i = 1, 50 do T.AddLuaDelayHandler(function() added = (added or 0) + 1 end, 1, 1) end
               T.Update(1)
           end, 1, 1)
           coroutine.wrap(function() T.AddLuaHandler(function() See('last') end) end)()
           collectgarbage()
           T.Update(3))");
    EXPECT_EQ(Seen(), "own last");
    EXPECT_EQ(log.TakeErrors("Timer callback failed. TimerId=2\n"), 1);
    EXPECT_EQ(Show("added, T.TimerInfoCount, T.TotalCallbackFailureCount, T.ReentrantUpdateSkipCount"),
              "nil, 51, 1, 1");
    TimerManager::Update(1);
    EXPECT_EQ(Show("added, T.TimerInfoCount"), "50, 1");
    EXPECT_EQ(host->CallbackLifetime().Count(), 1);
}

TEST_F(TimerTest, ClosingTheLuaHostFromATimerLeavesOnlyTheHostsCallbacks) {
    SetGlobal("mixed", TimerManager::AddHandler(Recorder()));
    // One timer carries a host and a Lua callback. Closing the VM in the middle of a tick strips
    // the Lua part and stops the later Lua timers, while the host part goes on recording.
    Lua(R"(mixed.DelayHandler = mixed.DelayHandler + See; mixed.LuaDelayHandler = See
           T.AddLuaHandler(function() Host.LuaManager.Instance:Close() end)
           T.AddHandler(function() error('ran after the close') end))");
    TimerManager::Update(1);
    TimerManager::Update(2);
    EXPECT_THAT(fired, ElementsAre(1, 2));
    EXPECT_EQ(TimerManager::TimerInfoCount(), 1);

    DestroyImmediate(host.Get());
    // This action has an owner, and once the host is gone it is refused before a timer is added.
    const Action<float> scripted([](float) {}, this);
    EXPECT_RAISES(TimerManager::AddHandler(scripted), InvalidOperationException,
                  "Lua timer requires an active VM owner");
    EXPECT_EQ(TimerManager::TimerInfoCount(), 1);
}

}  // namespace
}  // namespace torvane
