#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/owner_thread.h"
#include "binding/lua_value.h"
#include "lua/module_source.h"

namespace torvane {

// A Lua virtual machine, as a session drives it. Functions are named by their dotted path from the global table, and a
// missing one is a MissingMethodException.
class ILuaRuntime {
public:
    virtual ~ILuaRuntime() = default;

    virtual void Initialize(std::shared_ptr<const ILuaModuleLoader> loader) = 0;
    // Requires the module, so it runs at most once.
    virtual void ExecuteModule(std::string_view moduleName) = 0;
    virtual LuaFunctionHandle Bind(std::string_view functionPath) = 0;
    virtual LuaValues Call(std::string_view functionPath, std::span<const LuaValue> arguments) = 0;
    virtual void Update(float deltaTime, float unscaledDeltaTime) = 0;
    virtual void FixedUpdate(float fixedDeltaTime) = 0;
    virtual void LateUpdate() = 0;
    virtual void CollectGarbage() = 0;
    virtual void Dispose() = 0;
};

// The one life of a runtime: created, started, disposed. It refuses every thread but the one that made it.
class LuaRuntimeSession {
public:
    using Hook = std::function<void(ILuaRuntime&)>;

    // The runtime must outlive the session. `detachCallbacks` runs before the runtime is disposed.
    explicit LuaRuntimeSession(ILuaRuntime& runtime, std::function<void()> detachCallbacks = {});

    // Initialises the runtime, runs the entry module and calls the entry function. There is one attempt: a start that
    // fails disposes the session.
    void Start(std::shared_ptr<const ILuaModuleLoader> loader, const std::string& entryModule,
               const std::string& entryFunction, const Hook& afterInitialize = {}, const Hook& beforeEntry = {});
    bool IsStarted() const {
        CheckThread();
        return started;
    }

    // These raise InvalidOperationException unless the session is started.
    void ExecuteModule(std::string_view name) { Running().ExecuteModule(name); }
    LuaValues Call(std::string_view name, std::span<const LuaValue> arguments) {
        return Running().Call(name, arguments);
    }
    void Update(float deltaTime, float unscaledDeltaTime) { Running().Update(deltaTime, unscaledDeltaTime); }
    void FixedUpdate(float deltaTime) { Running().FixedUpdate(deltaTime); }
    void LateUpdate() { Running().LateUpdate(); }

    void Dispose();

private:
    void CheckThread() const { ownerThread.Require("Lua session requires its owner thread"); }
    ILuaRuntime& Open() const;
    ILuaRuntime& Running() const;

    OwnerThread ownerThread;
    ILuaRuntime& runtime;
    std::function<void()> detachCallbacks;
    bool startAttempted = false;
    bool started = false;
    bool disposed = false;
};

}  // namespace torvane
