// Frame timers, which the game manager ticks with the real time that has passed. Main thread only.
//
// A callback may add, change and remove timers, its own included. One that raises is logged and ends its timer.
#pragma once

#include <cstdint>
#include <memory>

#include "base/action.h"
#include "binding/lua_value.h"
#include "lua/callback_lifetime.h"

namespace torvane {

namespace TimerTypes {
inline constexpr int EndlessLoop = 1;  // fires in every tick
inline constexpr int Delay = 2;        // fires each time its delay has passed, a given number of times
}  // namespace TimerTypes

// One timer. Its callback has a host part and a Lua part, called in that order. Both get the tick's seconds, except
// that a delay timer's host part gets the average time between the firings that are due.
//
// When the Lua host closes, the timer loses whatever belongs to Lua, and ends if nothing else is left.
class TimerInfo {
public:
    TimerInfo();
    TimerInfo(const TimerInfo&) = delete;
    TimerInfo& operator=(const TimerInfo&) = delete;

    // Never reused.
    int Id() const { return myIndex; }

    // Setting either part restarts the counting. InvalidOperationException for a script's function without a Lua host.
    const Action<float>& DelayHandler() const { return delayHandler; }
    void SetDelayHandler(Action<float> handler);
    const LuaFunctionHandle& LuaDelayHandler() const { return luaDelayHandler; }
    void SetLuaDelayHandler(LuaFunctionHandle handler);

    uint32_t RepeatTimes() const { return repeatTimes; }
    // At least 1.
    void SetRepeatTimes(uint32_t value);
    float DelayTime() const { return delayTime; }
    // What is no positive, finite number of seconds becomes the minimum delay, with a warning.
    void SetDelayTime(float value);

    void Update(float seconds);
    // Ends the timer at once and lets go of its callback.
    void Clear();

    // One of TimerTypes; with any other value the timer does nothing.
    int Type = TimerTypes::EndlessLoop;
    // The timer has ended, and leaves the list at the end of the running or the next tick.
    bool DeleteFlag = false;
    // A paused timer neither counts time nor fires.
    bool Pause = false;

private:
    void SetHandlers(Action<float> nextAction, LuaFunctionHandle nextFunction);
    void UpdateCallbackOwnership(const Action<float>& nextAction, const LuaFunctionHandle& nextFunction);
    void DetachLuaCallbacks();
    void FireWhatIsDue(float seconds);
    bool InvokeHandlers(float handlerDelay, float luaDelay);

    const int myIndex;
    Action<float> delayHandler;
    LuaFunctionHandle luaDelayHandler;
    LuaCallbackLifetime::Registration callbackRegistration;
    uint32_t repeatTimes = 0;
    uint32_t currentTimes = 0;
    float delayTime = 0;
    double currentDelay = 0;
    uint64_t restarts = 0;  // how often a part was set, so that a firing sees its timer re-armed under it
};

namespace TimerManager {

// After a stall a delay timer fires at most this often in one tick, and catches up in the next ones.
inline constexpr int MaxCatchUpCallbacksPerUpdate = 4;
inline constexpr float MinimumDelayTime = 0.001f;

// Each gives null for an empty handler. A timer added during a tick is first visited by the next one.
std::shared_ptr<TimerInfo> AddHandler(Action<float> delayHandler);
std::shared_ptr<TimerInfo> AddLuaHandler(LuaFunctionHandle delayHandler);
std::shared_ptr<TimerInfo> AddDelayHandler(Action<float> delayHandler, float delaytime, uint32_t repeattimes);
std::shared_ptr<TimerInfo> AddLuaDelayHandler(LuaFunctionHandle delayHandler, float delaytime, uint32_t repeattimes);
// Harmless for null and for a timer that has ended.
void RemoveHandler(const std::shared_ptr<TimerInfo>& timerInfo);

// One tick. A time that is negative or not finite counts as 0, and a tick from inside a tick is skipped.
void Update(float delayTime);

// Timers that have ended count until they leave the list.
int TimerInfoCount();
int PeakTimerInfoCount();
int64_t TotalCallbackFailureCount();
int64_t TotalCatchUpClampCount();
int64_t TotalInvalidDelayCount();
int64_t ReentrantUpdateSkipCount();

}  // namespace TimerManager
}  // namespace torvane
