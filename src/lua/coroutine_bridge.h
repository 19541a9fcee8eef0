// Lets Lua coroutines wait for engine time and engine work.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "base/action.h"
#include "base/owner_thread.h"
#include "binding/lua_value.h"
#include "engine/scene/component.h"

namespace torvane {

class LuaEnvironment;

// The wait objects that scripts make and pass to `Yield`. Time counts from the yield, so one may serve many times.
struct SecondsWait {
    float seconds = 0;
};
struct FixedUpdateWait {};
struct EndOfFrameWait {};

// Runs each wait as a routine of the host component and calls its `resume` once when it is over, never before the call
// that began it has returned. It is shared through std::shared_ptr and refuses every thread but the one that made it.
class LuaEngineCoroutineBridge : public std::enable_shared_from_this<LuaEngineCoroutineBridge> {
public:
    explicit LuaEngineCoroutineBridge(Component& host) : host(host) {}

    // Defines the globals WaitForSeconds, WaitForFixedUpdate, WaitForEndOfFrame, Yield, StartCoroutine and
    // StopCoroutine.
    void DefineWaitFunctions(LuaEnvironment& env);

    // Each returns the id of the wait. `value` is nil for one frame, a wait object, an asynchronous operation, a
    // running routine, or a routine to run. ObjectDisposedException once the bridge is closed or its host inactive.
    int Yield(const LuaValue& value, LuaFunctionHandle resume);
    int Seconds(float seconds, LuaFunctionHandle resume);
    int Fixed(LuaFunctionHandle resume);
    int EndFrame(LuaFunctionHandle resume);

    // A stopped wait is never resumed. Unknown ids are ignored.
    void Stop(int id);
    void CancelAll();
    void Dispose();
    int PendingCount() const { return static_cast<int>(pending.size()); }

    // Told the full text of what a resumed coroutine or an awaited routine raised. With no handler it goes to the log.
    Action<std::string> Failed;

private:
    struct Pending {
        LuaFunctionHandle Resume;
        RoutineHandle Coroutine;
        RoutineHandle Iterator;  // the awaited routine, if this wait started it
        bool Starting = true;
    };

    void CheckThread() const { ownerThread.Require("Ploxa coroutine bridge must use its creating thread"); }
    // `makeWait` is given the id of the wait.
    int Begin(LuaFunctionHandle resume, const std::function<Routine(int id)>& makeWait);
    Routine WaitFor(const LuaValue& value, int id);
    static Routine ResumeAfter(std::shared_ptr<LuaEngineCoroutineBridge> bridge, int id, Routine wait);
    Pending* Find(int id);
    void Fail(int id, const std::exception& error);
    void Report(const std::exception& error) const;

    OwnerThread ownerThread;
    Ref<Component> host;
    std::map<int, Pending> pending;
    int serial = 0;
    bool closed = false;
};

// Cancels the waits when the host's object is deactivated or destroyed.
class LuaCoroutineOwner final : public Component {
public:
    Action<> Cancel;

private:
    void OnDisable() override { Cancel(); }
    void OnDestroy() override { std::exchange(Cancel, nullptr)(); }
};

}  // namespace torvane
