/*
 * Keeps the list of running timers and drives them once per tick. The adding functions build a
 * TimerInfo, append it to the list and hand it out, so caller and list share it.
 * TimerManager::Update passes the elapsed seconds to each timer, which calls its handlers through
 * InvokeHandlers; for a delay timer, FireWhatIsDue first works out how many firings are due.
 * Ending a timer raises DeleteFlag, and the sweep at the end of a tick drops the entry. List, ids
 * and counters sit together in Slot<Timers>().
 */
#include "core/timer_manager.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/log.h"
#include "base/scope_exit.h"
#include "binding/marshal.h"
#include "engine/scene/engine.h"
#include "lua/lua_manager.h"

namespace torvane {
namespace {

struct Timers {
    std::vector<std::shared_ptr<TimerInfo>> runningTimerInfoList;
    bool updating = false;
    int lastId = 0;
    int peakTimerInfoCount = 0;
    int64_t totalCallbackFailureCount = 0;
    int64_t totalCatchUpClampCount = 0;
    int64_t totalInvalidDelayCount = 0;
    int64_t reentrantUpdateSkipCount = 0;
};

std::shared_ptr<TimerInfo> AddEndless(Action<float> action, LuaFunctionHandle function) {
    if (!action && !function) return nullptr;
    // The handlers are set before the timer joins the list: setting a Lua function throws when
    // there is no Lua host, and then nothing is left behind to be ticked.
    auto timer = std::make_shared<TimerInfo>();
    timer->SetDelayHandler(std::move(action));
    timer->SetLuaDelayHandler(std::move(function));

    Timers& timers = Slot<Timers>();
    timers.runningTimerInfoList.push_back(timer);
    timers.peakTimerInfoCount = std::max(timers.peakTimerInfoCount, TimerManager::TimerInfoCount());
    return timer;
}

std::shared_ptr<TimerInfo> WithDelay(std::shared_ptr<TimerInfo> timer, float delay, uint32_t repeats) {
    if (timer) {
        timer->Type = TimerTypes::Delay;
        timer->SetRepeatTimes(repeats);
        timer->SetDelayTime(delay);
    }
    return timer;
}

}  // namespace

TimerInfo::TimerInfo() : myIndex(++Slot<Timers>().lastId) {}

void TimerInfo::SetDelayHandler(Action<float> handler) { SetHandlers(std::move(handler), luaDelayHandler); }
void TimerInfo::SetLuaDelayHandler(LuaFunctionHandle handler) { SetHandlers(delayHandler, std::move(handler)); }

void TimerInfo::SetHandlers(Action<float> nextAction, LuaFunctionHandle nextFunction) {
    // This step can throw, so it comes before any field changes: a refused Lua function leaves the
    // old handlers and the count as they were.
    UpdateCallbackOwnership(nextAction, nextFunction);
    delayHandler = std::move(nextAction);
    luaDelayHandler = std::move(nextFunction);
    currentTimes = 0;
    currentDelay = 0;
    ++restarts;
}

// One registration covers both parts and is kept while either belongs to Lua. Its callback
// captures the raw `this`, so a TimerInfo must stay at its address, which the deleted copy
// operations ensure.
void TimerInfo::UpdateCallbackOwnership(const Action<float>& nextAction, const LuaFunctionHandle& nextFunction) {
    if (!nextFunction && !nextAction.HasScriptHandlers()) return callbackRegistration.Dispose();
    if (callbackRegistration) return;
    LuaManager* host = LuaManager::Instance();
    if (!host) throw InvalidOperationException("Lua timer requires an active VM owner");
    callbackRegistration = host->CallbackLifetime().Register([this] { DetachLuaCallbacks(); });
}

// Goes around SetHandlers, so a timer that keeps a host part also keeps its elapsed time and its
// count.
void TimerInfo::DetachLuaCallbacks() {
    delayHandler = delayHandler.WithoutScriptHandlers();
    luaDelayHandler = nullptr;
    callbackRegistration.Dispose();
    if (!delayHandler) DeleteFlag = true;
}

// The count is not reset: a timer that has fired 3 times and is given 2 here ends at its next
// counted tick without firing.
void TimerInfo::SetRepeatTimes(uint32_t value) { repeatTimes = std::max(value, 1u); }

void TimerInfo::SetDelayTime(float value) {
    delayTime = value;
    // NaN fails the first test and infinity the second. Zero must not pass, since FireWhatIsDue
    // divides by the delay.
    if (value > 0 && std::isfinite(value)) return;
    delayTime = TimerManager::MinimumDelayTime;
    ++Slot<Timers>().totalInvalidDelayCount;
    Log::Warning(fmt::format("Invalid timer delay normalized to {}. TimerId={}, Delay={}", delayTime, myIndex, value));
}

void TimerInfo::Clear() {
    SetHandlers(nullptr, nullptr);
    repeatTimes = 1;
    delayTime = 0;
    Pause = false;
    DeleteFlag = true;
}

void TimerInfo::Update(float seconds) {
    if (Pause || DeleteFlag) return;
    // An endless timer fires even in a tick of 0 seconds, whereas a delay timer sits such a tick
    // out.
    if (Type == TimerTypes::EndlessLoop) {
        InvokeHandlers(seconds, seconds);
    } else if (Type == TimerTypes::Delay && seconds > 0) {
        if (currentTimes < repeatTimes) FireWhatIsDue(seconds);
        if (currentTimes >= repeatTimes) DeleteFlag = true;
    }
}

// `currentDelay` keeps all the time since the start, so firings that the limit holds back stay due.
void TimerInfo::FireWhatIsDue(float seconds) {
    currentDelay += seconds;
    // Firings due since the start, less those done. With a delay of 0.5 s and 10 repeats, a first
    // tick of 3.2 s gives floor(6.4) - 0 = 6; the limit lets 4 through and one clamp is counted. A
    // next tick of 0.1 s gives floor(6.6) - 4 = 2, and both fire.
    const double overdue = std::floor(currentDelay / delayTime) - currentTimes;
    if (overdue < 1) return;

    const double pending = std::min<double>(overdue, repeatTimes - currentTimes);
    const int firings = static_cast<int>(std::min<double>(pending, TimerManager::MaxCatchUpCallbacksPerUpdate));
    if (pending > firings) ++Slot<Timers>().totalCatchUpClampCount;

    // The time not yet accounted for, spread over the overdue firings: 3.2 / 6, about 0.53 s, in
    // the first tick of that example and (3.3 - 4 * 0.5) / 2 = 0.65 s in the second.
    const auto average = static_cast<float>((currentDelay - static_cast<double>(currentTimes) * delayTime) / overdue);
    // `repeatTimes` is tested again in each round, because a callback may lower it.
    for (int i = 0; i < firings && currentTimes < repeatTimes; ++i) {
        const uint64_t armed = restarts;
        const bool goOn = InvokeHandlers(average, seconds);
        // Re-armed by its own callback: the timer counts afresh from now, and this firing was not one of its own.
        if (restarts != armed) break;
        ++currentTimes;
        if (!goOn) break;
    }
}

bool TimerInfo::InvokeHandlers(float handlerDelay, float luaDelay) {
    try {
        delayHandler(handlerDelay);
        // The host part may have ended the timer or replaced the Lua part, so both are looked at
        // after it has run.
        if (!DeleteFlag && luaDelayHandler) luaDelayHandler.Send(luaDelay);
    } catch (const std::exception& error) {
        DeleteFlag = true;
        ++Slot<Timers>().totalCallbackFailureCount;
        Log::Error(fmt::format("Timer callback failed. TimerId={}\n{}", myIndex, Describe(error)));
    }
    return !DeleteFlag;
}

namespace TimerManager {

std::shared_ptr<TimerInfo> AddHandler(Action<float> delayHandler) {
    return AddEndless(std::move(delayHandler), nullptr);
}
std::shared_ptr<TimerInfo> AddLuaHandler(LuaFunctionHandle delayHandler) {
    return AddEndless(nullptr, std::move(delayHandler));
}

std::shared_ptr<TimerInfo> AddDelayHandler(Action<float> delayHandler, float delaytime, uint32_t repeattimes) {
    return WithDelay(AddHandler(std::move(delayHandler)), delaytime, repeattimes);
}

std::shared_ptr<TimerInfo> AddLuaDelayHandler(LuaFunctionHandle delayHandler, float delaytime, uint32_t repeattimes) {
    return WithDelay(AddLuaHandler(std::move(delayHandler)), delaytime, repeattimes);
}

// The entry stays in the list until a tick sweeps it, so a callback that removes timers does not
// shift the indices that Update is walking.
void RemoveHandler(const std::shared_ptr<TimerInfo>& timerInfo) {
    if (timerInfo) timerInfo->Clear();
}

void Update(float delayTime) {
    Timers& timers = Slot<Timers>();
    if (timers.updating) {
        ++timers.reentrantUpdateSkipCount;
        return;
    }
    timers.updating = true;
    // Lowers the flag on every way out; if it stayed up, all later ticks would be skipped as
    // re-entrant.
    const ScopeExit done([&] { timers.updating = false; });
    if (delayTime < 0 || !std::isfinite(delayTime)) delayTime = 0;

    // By index, because a callback may make the list grow.
    auto& list = timers.runningTimerInfoList;
    for (size_t i = 0, count = list.size(); i < count; ++i) list[i]->Update(delayTime);
    // Timers that ran out or failed still hold their callbacks. Clearing them releases these even
    // when a caller keeps the shared pointer.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->DeleteFlag) list[i]->Clear();
    }
    std::erase_if(list, [](const auto& timer) { return timer->DeleteFlag; });
}

int TimerInfoCount() { return static_cast<int>(Slot<Timers>().runningTimerInfoList.size()); }
int PeakTimerInfoCount() { return Slot<Timers>().peakTimerInfoCount; }
int64_t TotalCallbackFailureCount() { return Slot<Timers>().totalCallbackFailureCount; }
int64_t TotalCatchUpClampCount() { return Slot<Timers>().totalCatchUpClampCount; }
int64_t TotalInvalidDelayCount() { return Slot<Timers>().totalInvalidDelayCount; }
int64_t ReentrantUpdateSkipCount() { return Slot<Timers>().reentrantUpdateSkipCount; }

}  // namespace TimerManager
}  // namespace torvane
