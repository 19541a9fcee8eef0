#include "lua/bindings.h"

#include <algorithm>

#include "base/log.h"
#include "binding/surface.h"
#include "engine/motion/physics.h"
#include "engine/scene/engine.h"
#include "lua/coroutine_bridge.h"
#include "lua/lua_manager.h"
#include "lua/project_libraries.h"
#include "lua/runtime_adapter.h"

namespace torvane {
namespace {

using OptionalText = std::optional<std::string>;

LuaRuntimeAdapter& RunningRuntime() {
    const LuaManager* host = LuaManager::Instance();
    if (!host) throw InvalidOperationException("LuaManager not started");
    return host->Runtime();
}

// The class table of that name under Host, or nil.
LuaValue GetType(const std::string& name) {
    const auto named = [&](const ClassInfo& info) { return info.space == "Host" && info.name == name; };
    if (std::ranges::none_of(Slot<ScriptSurface>().Classes(), named)) return nullptr;
    return RunningRuntime().GetGlobal("Host." + name);
}

// For a script, the arguments and the results are sequences; nil tells that there is no such function.
std::optional<LuaValues> CallFunction(LuaManager& host, std::string_view name, const std::optional<LuaValues>& args) {
    return host.CallFunction(name, args.value_or(LuaValues()));
}

template <class Array>
void OnCallLuaFunc(Array data, const LuaFunctionHandle& function) {
    function.Send(data);
    Log::Warning("OnCallLuaFunc length:>>" + std::to_string(data.size()));
}

// A script's registration is not given up when the script drops its handle, so the registry keeps it alive.
struct ScriptRegistration {
    LuaCallbackLifetime::Registration registration;
};

template <auto Register>
std::shared_ptr<ScriptRegistration> RegisterForScript(LuaCallbackLifetime& registry, const LuaFunctionHandle& detach,
                                                      const LuaFunctionHandle& expired) {
    if (!detach) throw ArgumentNullException("detach");
    LuaCallbackLifetime::Expired test;
    if (expired) {
        test = [expired] {
            const LuaResults results = expired();
            return !results.empty() && results[0].AsBoolean().value_or(!results[0].IsNil());
        };
    }
    auto made = std::make_shared<ScriptRegistration>();
    made->registration = (registry.*Register)([detach, made] { detach.Send(); }, std::move(test));
    return made;
}

void BindManager(const ScriptSurface::Space& host) {
    host.Class<ILuaModuleLoader>("ILuaModuleLoader");
    host.Class<ILuaModuleCatalog, ILuaModuleLoader>("ILuaModuleCatalog");

    host.Class<LuaManager, Component>("LuaManager")
        .StaticProperty("Instance", &LuaManager::Instance)
        .Property("CallbackLifetime", &LuaManager::SharedCallbackLifetime)
        .Method("ConfigureLua",
                [](LuaManager& self, std::shared_ptr<ILuaModuleLoader> loader, std::string module, std::string function,
                   OptionalText update, OptionalText fixedUpdate, OptionalText lateUpdate) {
                    self.ConfigureLua(loader, module, function, update.value_or(""), fixedUpdate.value_or(""),
                                      lateUpdate.value_or(""));
                },
                {"loader", "module", "function", "update", "fixedUpdate", "lateUpdate"})
        .Method("ConfigureGameLua",
                [](LuaManager& self, std::shared_ptr<ILuaModuleCatalog> catalog) { self.ConfigureGameLua(catalog); },
                {"catalog"})
        .Method("ConfigureGameLua",
                [](LuaManager& self, std::shared_ptr<ILuaModuleCatalog> catalog, OptionalText hostModule) {
                    self.ConfigureGameLua(catalog, hostModule);
                },
                {"catalog", "hostModule"})
        .Method("InitStart", &LuaManager::InitStart)
        .Method("DoFile", &LuaManager::DoFile, {"name"})
        .Method("CallFunction", &CallFunction, {"name", "arguments"})
        .Method("CallFunctionNoReturn",
                [](LuaManager& self, std::string_view name, LuaVarargs args) {
                    return self.CallFunction(name, args.values).has_value();
                },
                {"name", "arguments"})
        .Method("LuaGC", &LuaManager::LuaGC)
        .Method("Close", &LuaManager::Close)
        .Property("CachedFunctionCount", &LuaManager::CachedFunctionCount)
        .Property("PeakCachedFunctionCount", &LuaManager::PeakCachedFunctionCount)
        .Property("TotalFunctionCallCount", &LuaManager::TotalFunctionCallCount)
        .Property("MissingFunctionCount", &LuaManager::MissingFunctionCount)
        .Property("FailedFunctionCallCount", &LuaManager::FailedFunctionCallCount);

    host.Statics("Util").Static("CallMethod",
                                [](std::string module, std::string func, std::optional<LuaValues> args) {
                                    LuaManager* manager = LuaManager::Instance();
                                    return manager ? CallFunction(*manager, module + "." + func, args) : std::nullopt;
                                },
                                {"module", "function", "arguments"});

    host.Class<ScriptRegistration>("LuaCallbackRegistration").Method("Dispose", [](ScriptRegistration& self) {
        self.registration.Dispose();
    });
    host.Class<LuaCallbackLifetime>("LuaCallbackLifetime")
        .Method("Register", &RegisterForScript<&LuaCallbackLifetime::Register>, {"detach", "expired"})
        .Method("RegisterAccount", &RegisterForScript<&LuaCallbackLifetime::RegisterAccount>, {"detach", "expired"})
        .Method("PruneExpired", &LuaCallbackLifetime::PruneExpired)
        .Method("ResetAccount", &LuaCallbackLifetime::ResetAccount)
        .Method("Dispose", &LuaCallbackLifetime::Dispose)
        .Property("IsClosing", &LuaCallbackLifetime::IsClosing)
        .Property("Count", &LuaCallbackLifetime::Count)
        .Property("WatchedCount", &LuaCallbackLifetime::WatchedCount)
        .Property("AccountCount", &LuaCallbackLifetime::AccountCount);
}

void BindWaits(ScriptSurface& surface) {
    const auto ploxa = surface.Ploxa();
    ploxa.Value<SecondsWait>("WaitForSeconds")
        .Constructor([](float seconds) { return SecondsWait{seconds}; }, {"seconds"});
    ploxa.Value<FixedUpdateWait>("WaitForFixedUpdate").Constructor([] { return FixedUpdateWait(); });
    ploxa.Value<EndOfFrameWait>("WaitForEndOfFrame").Constructor([] { return EndOfFrameWait(); });

    surface.Host()
        .Class<LuaEngineCoroutineBridge>("LuaEngineCoroutineBridge")
        .Method("Yield", &LuaEngineCoroutineBridge::Yield, {"wait", "resume"})
        .Method("Seconds", &LuaEngineCoroutineBridge::Seconds, {"seconds", "resume"})
        .Method("Fixed", &LuaEngineCoroutineBridge::Fixed, {"resume"})
        .Method("EndFrame", &LuaEngineCoroutineBridge::EndFrame, {"resume"})
        .Method("Stop", &LuaEngineCoroutineBridge::Stop, {"id"})
        .Method("CancelAll", &LuaEngineCoroutineBridge::CancelAll)
        .Method("Dispose", &LuaEngineCoroutineBridge::Dispose)
        .Property("PendingCount", &LuaEngineCoroutineBridge::PendingCount)
        .Event("Failed", &LuaEngineCoroutineBridge::Failed);
}

}  // namespace

void BindLua(ScriptSurface& surface) {
    const auto host = surface.Host();
    BindManager(host);
    BindWaits(surface);

    host.Statics("LuaProjectLibraries")
        .Static("Register", [] { RunningRuntime().InstallProjectLibraries(); })
        .Static("GetTimestamp", &LuaProjectLibraries::GetTimestamp);
    host.Statics("LuaPhysicsCompatibility")
        .Static("RaycastWithHit",
                [](Ray ray) {
                    const auto hit = Physics::Raycast(ray);
                    return std::pair(hit.has_value(), hit.value_or(RaycastHit()));
                },
                {"ray"});
    host.Statics("EngineObjectLuaExtensions")
        .Static("GetInstanceID", [](Object& object) { return object.GetInstanceID(); }, {"object"});
    host.Statics("LuaHelper")
        .Static("GetType", &GetType, {"name"})
        .Static("OnCallLuaFunc", &OnCallLuaFunc<Bytes>, {"data", "function"})
        .Static("OnCallLuaFunc", &OnCallLuaFunc<LuaValues>, {"data", "function"})
        .Static("OnJsonCallFunc", [](const LuaValue& data, const LuaFunctionHandle& function) { function.Send(data); },
                {"data", "function"});
}

}  // namespace torvane
