/*
 * Turns a Lua wait into an engine routine and resumes the Lua coroutine when that routine ends.
 * Begin files the `resume` function in `pending` under a new id, builds the wait and starts
 * ResumeAfter on the host, which awaits it and then calls `resume`. Both resuming and stopping
 * begin by taking the record out of `pending`, so whichever comes first wins and the other finds
 * nothing. Ids only grow, so an old id cannot hit a newer wait.
 */
#include "lua/coroutine_bridge.h"

#include <limits>

#include "base/log.h"
#include "binding/environment.h"
#include "binding/marshal.h"
#include "binding/script_routine.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

// The bridge is moved from its global into a local, out of reach of later scripts by that name.
// `waits` maps each coroutine to its current wait, and a callback whose id no longer matches does
// nothing. The callback must not run inside `begin`: `id` and `waits[co]` would both still be nil,
// pass as equal, and a coroutine that is still running would be resumed. An error after a wait
// travels through `run` into the host's call of `resume`, one before the first wait to the caller
// of StartCoroutine.
constexpr std::string_view WaitChunk = R"lua(
local bridge = __corvale_coroutine_bridge
__corvale_coroutine_bridge = nil

local create, resume, yield = coroutine.create, coroutine.resume, coroutine.yield
local running, isyieldable, traceback = coroutine.running, coroutine.isyieldable, debug.traceback
local pack, unpack = table.pack, table.unpack
local waits = setmetatable({}, { __mode = "k" })

local function run(co)
    local ok, failure = resume(co)
    if not ok then error(traceback(co, tostring(failure)), 0) end
end

local function stop(co)
    local id = waits[co]
    if id then
        waits[co] = nil
        bridge:Stop(id)
    end
end

local function wait(begin)
    local co = running()
    assert(isyieldable(), "Ploxa wait requires a Lua coroutine")
    stop(co)
    local id
    id = begin(function()
        if waits[co] ~= id then return end
        waits[co] = nil
        run(co)
    end)
    waits[co] = id
    local results = pack(yield())
    -- Still recorded: the script resumed the coroutine by hand, so this wait must never resume it later.
    if waits[co] == id then stop(co) end
    return unpack(results, 1, results.n)
end

function WaitForSeconds(t) return wait(function(done) return bridge:Seconds(t, done) end) end
function WaitForFixedUpdate() return wait(function(done) return bridge:Fixed(done) end) end
function WaitForEndOfFrame() return wait(function(done) return bridge:EndFrame(done) end) end
function Yield(value) return wait(function(done) return bridge:Yield(value, done) end) end

function StartCoroutine(fn)
    local co = create(fn)
    run(co)
    return co
end

StopCoroutine = stop
)lua";

// Gives every kind of wait the one type that Begin handles. The awaitable is taken by value, so it
// lives in the routine's frame.
template <class Awaitable>
Routine Await(Awaitable awaitable) {
    co_await awaitable;
}

}  // namespace

void LuaEngineCoroutineBridge::DefineWaitFunctions(LuaEnvironment& env) {
    // Must come before the chunk, which reads this global in its first line.
    env.SetGlobal("__corvale_coroutine_bridge", shared_from_this());
    env.DoString(WaitChunk, "@Corvale/PloxaCoroutineBridge.lua");
}

int LuaEngineCoroutineBridge::Yield(const LuaValue& value, LuaFunctionHandle resume) {
    return Begin(std::move(resume), [&](int id) { return WaitFor(value, id); });
}

int LuaEngineCoroutineBridge::Seconds(float seconds, LuaFunctionHandle resume) {
    return Begin(std::move(resume), [&](int) { return Await(WaitForSeconds(seconds)); });
}

int LuaEngineCoroutineBridge::Fixed(LuaFunctionHandle resume) {
    return Begin(std::move(resume), [](int) { return Await(WaitForFixedUpdate()); });
}

int LuaEngineCoroutineBridge::EndFrame(LuaFunctionHandle resume) {
    return Begin(std::move(resume), [](int) { return Await(WaitForEndOfFrame()); });
}

Routine LuaEngineCoroutineBridge::WaitFor(const LuaValue& value, int id) {
    if (value.IsNil()) return Await(NextFrame());
    if (value.Is<SecondsWait>()) return Await(WaitForSeconds(value.As<SecondsWait>().seconds));
    if (value.Is<FixedUpdateWait>()) return Await(WaitForFixedUpdate());
    if (value.Is<EndOfFrameWait>()) return Await(WaitForEndOfFrame());
    // A routine that was already running is not recorded as `Iterator`, so stopping the wait
    // leaves it running.
    if (value.Is<RoutineHandle>()) return Await(value.As<RoutineHandle>());
    if (value.Is<AsyncOperation>()) {
        return Await(
            WaitUntil([operation = value.As<std::shared_ptr<AsyncOperation>>()] { return operation->IsDone(); }));
    }
    if (!value.Is<ScriptRoutine>()) {
        throw ArgumentException("Yield: the value must be nil, a wait object, an operation or a routine");
    }

    const RoutineHandle started = value.As<ScriptRoutine&>().Start(
        *host, [bridge = shared_from_this(), id](const std::exception& error) { bridge->Fail(id, error); });
    // Its first step has run, and may have failed or had the wait stopped.
    if (Pending* request = Find(id)) {
        request->Iterator = started;
    } else {
        // With the record gone, no later Stop could reach this routine.
        started.Stop();
    }
    return Await(started);
}

int LuaEngineCoroutineBridge::Begin(LuaFunctionHandle resume, const std::function<Routine(int)>& makeWait) {
    CheckThread();
    if (!resume) throw ArgumentNullException("resume");
    if (closed || !host || !host->GetSceneObject().ActiveInHierarchy()) {
        throw ObjectDisposedException("Ploxa coroutine host");
    }
    // Checked before the increment, which would otherwise overflow a signed integer.
    if (serial == std::numeric_limits<int>::max()) throw OverflowException("The ids of waits are used up");

    const int id = ++serial;
    // Filed before `makeWait` runs, because a script routine may fail in its first step, and Fail
    // ignores ids it cannot find.
    pending[id].Resume = std::move(resume);
    try {
        Routine wait = makeWait(id);
        // The wait was stopped while it was being made. Nothing is started, and the id returned
        // belongs to no wait.
        if (!Find(id)) return id;
        const RoutineHandle started = host->StartRoutine(ResumeAfter(shared_from_this(), id, std::move(wait)));
        pending.at(id).Coroutine = started;
        pending.at(id).Starting = false;
    } catch (const std::exception&) {
        // Removes the record and also stops a script routine that `makeWait` had already started.
        Stop(id);
        throw;
    }
    return id;
}

Routine LuaEngineCoroutineBridge::ResumeAfter(std::shared_ptr<LuaEngineCoroutineBridge> bridge, int id, Routine wait) {
    co_await wait;
    // The Lua coroutine has not yielded yet, so it cannot be resumed yet.
    if (const Pending* request = bridge->Find(id); request && request->Starting) co_await NextFrame();

    // Taken out before the call, so that a script that stops this id or begins a new wait while
    // resumed does not stop the routine it is running in. The extracted node keeps the function
    // alive meanwhile.
    const auto request = bridge->pending.extract(id);
    if (!request) co_return;
    try {
        request.mapped().Resume();
    } catch (const std::exception& error) {
        bridge->Report(error);
    }
}

void LuaEngineCoroutineBridge::Stop(int id) {
    CheckThread();
    if (const auto request = pending.extract(id)) {
        request.mapped().Coroutine.Stop();
        request.mapped().Iterator.Stop();
    }
}

void LuaEngineCoroutineBridge::CancelAll() {
    CheckThread();
    // Stopping may begin new waits, and these are left alone: with `serial` at 7 a new one gets 8,
    // and the loop ends there. The first record is looked up afresh each time, as Stop changes the
    // map.
    const int last = serial;
    while (!pending.empty() && pending.begin()->first <= last) Stop(pending.begin()->first);
}

void LuaEngineCoroutineBridge::Dispose() {
    CheckThread();
    // Set before cancelling, so that Begin refuses waits which CancelAll would leave behind.
    closed = true;
    CancelAll();
    Failed = nullptr;
}

auto LuaEngineCoroutineBridge::Find(int id) -> Pending* {
    const auto found = pending.find(id);
    return found == pending.end() ? nullptr : &found->second;
}

void LuaEngineCoroutineBridge::Fail(int id, const std::exception& error) {
    // A routine whose wait was already stopped fails silently.
    if (!Find(id)) return;
    Stop(id);
    Report(error);
}

void LuaEngineCoroutineBridge::Report(const std::exception& error) const {
    if (!Failed) return Log::Exception(error);
    Log::Guard([&] { Failed(Describe(error)); });
}

}  // namespace torvane
