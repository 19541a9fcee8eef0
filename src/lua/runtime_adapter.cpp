/*
 * Runs scripts in one Lua environment and serves their `require` from a module loader. Initialize
 * makes the environment and keeps a handle to `require`, through which ExecuteModule runs modules.
 * Call finds its function through the cache, which LookUp fills, while Bind hands out a fresh
 * handle. The frame methods call the three bound functions, and Update ends with the environment's
 * tick. Dispose sets `closing`, on which CheckOpen and CheckReady refuse further work, and lets go
 * of the handles before it closes the state.
 */
#include "lua/runtime_adapter.h"

#include <map>

#include "base/log.h"
#include "base/scope_exit.h"
#include "binding/marshal.h"
#include "engine/scene/scene_object.h"
#include "lua/coroutine_bridge.h"
#include "lua/project_libraries.h"

namespace torvane {
namespace {

// Makes "a.b" and "a/b" share one entry of package.loaded.
constexpr std::string_view ModuleIdentityChunk = R"lua(
local sources = __corvale_source_modules
__corvale_source_modules = nil

local previous, package, gsub, pairs, type = require, package, string.gsub, pairs, type

function require(name)
    local identity = type(name) == "string" and gsub(name, "%.", "/")
    if not sources[identity] then return previous(name) end

    for preloaded in pairs(package.preload) do
        if type(preloaded) == "string" and gsub(preloaded, "%.", "/") == identity then
            error("Ambiguous source/preload module identity: " .. identity, 2)
        end
    end
    return previous(identity)
end
)lua";

std::optional<LuaEnvironment::Chunk> LoadChunk(const ILuaModuleLoader& loader, std::string_view name) {
    // A malformed name throws here instead of counting as a module that was not found.
    const auto module = loader.Load(LuaModuleName::Canonicalize(name));
    if (!module) return std::nullopt;
    const std::string_view source = AsText(module->Utf8Source);
    if (IsLuaBytecode(source)) {
        throw InvalidOperationException("Lua bytecode requires a separately validated runtime content contract");
    }
    // The "@" tells Lua that the rest is a file name, which its error messages then show as it is.
    return LuaEnvironment::Chunk{std::string(source), "@" + module->SourceName};
}

MissingMethodException MissingFunction(std::string_view path) {
    return MissingMethodException("Lua function: " + std::string(path));
}

}  // namespace

LuaRuntimeAdapter::~LuaRuntimeAdapter() {
    // Dispose can throw, for one on the wrong thread, and an exception that left a destructor
    // would end the program.
    Log::Guard([this] { Dispose(); });
}

void LuaRuntimeAdapter::Initialize(std::shared_ptr<const ILuaModuleLoader> moduleLoader) {
    CheckOpen();
    if (env) throw InvalidOperationException("Runtime already initialized");
    if (!moduleLoader) throw ArgumentNullException("moduleLoader");

    env = std::make_unique<LuaEnvironment>();
    // The function holds its own share of the loader, so the caller may let go of it after
    // Initialize.
    env->AddLoader([moduleLoader](const std::string& name) { return LoadChunk(*moduleLoader, name); });

    // The replacement `require` needs the full set of source names to tell them from other
    // modules, so it is installed only for a loader that can list them. The chunk moves the set
    // into a local and clears the global, which keeps it out of the scripts' reach.
    if (const auto* catalog = dynamic_cast<const ILuaModuleCatalog*>(moduleLoader.get())) {
        loaderIsCatalog = true;
        std::map<std::string, bool> identities;
        for (const std::string& name : catalog->GetModuleNames()) identities[LuaModuleName::Canonicalize(name)] = true;
        env->SetGlobal("__corvale_source_modules", std::move(identities));
        env->DoString(ModuleIdentityChunk, "@Corvale/ModuleIdentity.lua");
    }
    // Bound after the chunk has run, so that the handle is the replacement. The earlier `require`
    // would treat "a.b" and "a/b" as two modules.
    require = Bind("require");
}

std::shared_ptr<LuaEngineCoroutineBridge> LuaRuntimeAdapter::InstallEngineCoroutines(Component& host) {
    CheckReady();
    if (coroutines) throw InvalidOperationException("Coroutine bridge already installed");

    coroutines = std::make_shared<LuaEngineCoroutineBridge>(host);
    coroutineOwner = host.GetSceneObject().AddComponent<LuaCoroutineOwner>();
    coroutineOwner->Cancel = [bridge = coroutines] { bridge->CancelAll(); };
    coroutines->DefineWaitFunctions(*env);
    return coroutines;
}

void LuaRuntimeAdapter::InstallProjectLibraries() {
    CheckReady();
    LuaProjectLibraries::Register(*env);
}

void LuaRuntimeAdapter::ExecuteModule(std::string_view moduleName) {
    CheckReady();
    const std::string identity = LuaModuleName::Canonicalize(moduleName);
    // With a catalog the name goes in as written: the replacement `require` canonicalises source
    // modules itself, and others, such as "cjson.safe", must keep their dot to be found. Any other
    // loader gets the identity, so that both spellings share one entry here too.
    require(loaderIsCatalog ? moduleName : identity);
}

LuaValues LuaRuntimeAdapter::ExecuteChunk(std::string_view source, const std::string& chunkName,
                                          std::span<const LuaValue> arguments) {
    CheckReady();
    return env->DoString(source, chunkName, arguments);
}

LuaValue LuaRuntimeAdapter::GetGlobal(std::string_view path) {
    CheckReady();
    return env->GetGlobal(path);
}

const LuaFunctionHandle* LuaRuntimeAdapter::LookUp(std::string_view path) {
    LuaFunctionHandle function = GetGlobal(path).AsFunction();
    return function ? functions.Add(path, std::move(function)) : nullptr;
}

LuaValues LuaRuntimeAdapter::Call(std::string_view path, std::span<const LuaValue> arguments) {
    const LuaFunctionHandle* function = FindFunction(path);
    if (!function) throw MissingFunction(path);
    return function->Call(arguments);
}

LuaFunctionHandle LuaRuntimeAdapter::Bind(std::string_view path) {
    // Reads the global anew, not the cache, so a function that a script has stored there since
    // Call first found the old one is the one bound.
    LuaFunctionHandle function = GetGlobal(path).AsFunction();
    if (!function) throw MissingFunction(path);
    return function;
}

void LuaRuntimeAdapter::BindFrameCallbacks(std::string_view updatePath, std::string_view fixedPath,
                                           std::string_view latePath) {
    // All three handles exist before the assignment, so a Bind that throws leaves `frame` as it
    // was.
    frame = {Bind(updatePath), Bind(fixedPath), Bind(latePath)};
}

void LuaRuntimeAdapter::Update(float deltaTime, float unscaledDeltaTime) {
    CheckReady();
    // Ticks even when the update function throws, but not when a script has disposed the adapter,
    // since `env` is then null.
    const ScopeExit tick([this] {
        if (!closing) env->Tick();
    });
    frame.update.Send(deltaTime, unscaledDeltaTime);
}

void LuaRuntimeAdapter::FixedUpdate(float fixedDeltaTime) {
    CheckReady();
    frame.fixedUpdate.Send(fixedDeltaTime);
}

void LuaRuntimeAdapter::LateUpdate() {
    CheckReady();
    frame.lateUpdate.Invoke();
}

void LuaRuntimeAdapter::CollectGarbage() {
    CheckReady();
    env->CollectGarbage();
    // The collection can run finalisers, and one of them may have disposed the adapter.
    if (!closing) env->Tick();
}

void LuaRuntimeAdapter::Dispose() {
    CheckThread();
    if (closing) return;
    // Set before the cleanup, so that a script which calls Dispose again from a finaliser returns
    // at once.
    closing = true;

    if (coroutines) std::exchange(coroutines, nullptr)->Dispose();
    if (LuaCoroutineOwner* owner = coroutineOwner.Get()) {
        // Emptied before the component is destroyed, so that its end does not reach the disposed
        // bridge.
        owner->Cancel = nullptr;
        Destroy(owner);
    }
    // The handles refer to functions inside the state, so they are released while it is still
    // open.
    require = nullptr;
    frame = {};
    functions.Clear();
    // Closing the state collects everything in it, and so runs the scripts' finalisers.
    if (env) std::exchange(env, nullptr)->Close();
}

void LuaRuntimeAdapter::CheckOpen() const {
    CheckThread();
    if (closing) throw ObjectDisposedException("LuaRuntimeAdapter");
}

void LuaRuntimeAdapter::CheckReady() const {
    CheckOpen();
    if (!env) throw InvalidOperationException("Runtime not initialized");
}

}  // namespace torvane
