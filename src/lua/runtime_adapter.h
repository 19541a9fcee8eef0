#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "binding/environment.h"
#include "engine/scene/component.h"
#include "lua/function_cache.h"
#include "lua/runtime_session.h"

namespace torvane {

class LuaCoroutineOwner;
class LuaEngineCoroutineBridge;

// The real runtime: a Lua environment whose `require` is served by a module source. It refuses every thread but the one
// that made it. A script may dispose it from inside a call, as long as the object itself outlives that call.
class LuaRuntimeAdapter final : public ILuaRuntime {
public:
    ~LuaRuntimeAdapter() override;

    void Initialize(std::shared_ptr<const ILuaModuleLoader> moduleLoader) override;
    // Gives the scripts their wait functions, which run as routines of `host`.
    std::shared_ptr<LuaEngineCoroutineBridge> InstallEngineCoroutines(Component& host);
    void InstallProjectLibraries();

    void ExecuteModule(std::string_view moduleName) override;
    LuaValues ExecuteChunk(std::string_view source, const std::string& chunkName,
                           std::span<const LuaValue> arguments = {});
    LuaValue GetGlobal(std::string_view path);

    // The function at a dotted path, or null. One that is found is kept for the life of the virtual machine, whatever
    // the scripts later store at that path; one that is missing is looked for again each time.
    template <class Path>
    const LuaFunctionHandle* FindFunction(const Path& path) {
        CheckThread();
        const LuaFunctionHandle* cached = functions.Find(path);
        return cached ? cached : LookUp(std::string(path));
    }
    // Only what was found before, for a caller that has checked the thread itself.
    template <class Path>
    [[gnu::always_inline]] const LuaFunctionHandle* FindCachedFunction(const Path& path) {
        return functions.Find(path);
    }
    bool HasFunction(std::string_view path) { return FindFunction(path) != nullptr; }
    int CachedFunctionCount() const { return functions.Count(); }
    LuaValues Call(std::string_view path, std::span<const LuaValue> arguments) override;
    LuaFunctionHandle Bind(std::string_view path) override;

    // Binds all three or, when one is missing, changes nothing.
    void BindFrameCallbacks(std::string_view updatePath, std::string_view fixedPath, std::string_view latePath);
    void Update(float deltaTime, float unscaledDeltaTime) override;
    void FixedUpdate(float fixedDeltaTime) override;
    void LateUpdate() override;
    void CollectGarbage() override;

    void Dispose() override;

private:
    struct FrameFunctions {
        LuaFunctionHandle update, fixedUpdate, lateUpdate;
    };

    void CheckThread() const { ownerThread.Require("Lua runtime calls must use the creating Ploxa thread"); }
    void CheckOpen() const;
    void CheckReady() const;
    const LuaFunctionHandle* LookUp(std::string_view path);

    OwnerThread ownerThread;
    std::unique_ptr<LuaEnvironment> env;
    bool loaderIsCatalog = false;
    LuaFunctionHandle require;
    FrameFunctions frame;
    LuaFunctionCache functions;
    std::shared_ptr<LuaEngineCoroutineBridge> coroutines;
    Ref<LuaCoroutineOwner> coroutineOwner;
    bool closing = false;
};

}  // namespace torvane
