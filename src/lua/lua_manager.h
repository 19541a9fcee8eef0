// The Lua host, and the door through which host code calls the scripts. Main thread only.
//
//     Util::CallMethodNoReturn("LoginManager", "OnWexinLogin", code);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "binding/marshal.h"
#include "engine/scene/component.h"
#include "lua/callback_lifetime.h"
#include "lua/function_cache.h"
#include "lua/module_source.h"

namespace torvane {

class LuaManager;
class LuaRuntimeAdapter;
class LuaRuntimeSession;

namespace detail {
// Where the live host is found. It lives in a slot.
struct LiveLuaHost;
}  // namespace detail

namespace Util {
// The plain form of the templates below, for arguments that are all booleans and numbers.
bool RunPlainMethod(std::string_view module, std::string_view func, std::span<const detail::PlainArgument> args,
                    LuaResults* results);
}  // namespace Util

// What the Lua host needs from further down the floors. It lives in a slot.
struct LuaHooks {
    // On a phone, the scripts of the signed release.
    std::function<std::shared_ptr<const ILuaModuleCatalog>()> takeVerifiedLua;
    // Elsewhere, the folder that holds "files.txt". Unset, it is the packaged content folder.
    std::function<std::string()> contentRoot;
    Action<> cancelHttpRequests;
};

// Owns the process's one virtual machine: created, configured, started, closed, and never reopened. A script may close
// it or destroy it from inside any call.
class LuaManager final : public Component {
public:
    static constexpr std::string_view DefaultHostModule = "Logic/Bootstrap/GameHostBindings";

    // InvalidOperationException while another one lives.
    LuaManager();
    ~LuaManager() override;
    // The live host, or null.
    static LuaManager* Instance();

    // Chooses the scripts, once. The paths of the frame functions are given all three or not at all.
    void ConfigureLua(std::shared_ptr<const ILuaModuleLoader> loader, std::string module, std::string function,
                      std::string update = "", std::string fixedUpdate = "", std::string lateUpdate = "");
    // The same for a game's script tree: the native libraries, the bootstrap modules, then `hostModule`, then "Main".
    void ConfigureGameLua(std::shared_ptr<const ILuaModuleCatalog> catalog,
                          std::optional<std::string> hostModule = std::string(DefaultHostModule));
    bool HasSelectedRuntimeContent() const { return content != nullptr; }

    // Starts the scripts, unless they run already. If none were chosen it takes the game's from LuaHooks. A start that
    // failed cannot be tried again.
    void InitStart();
    // Requires a module, so it runs at most once. The name may end in ".lua".
    void DoFile(std::string_view name);

    // Functions are named by their dotted path. A missing one is counted and is no error, and none exists before the
    // start is complete or after the close. What a function raises is counted and reaches the caller.
    bool HasFunction(std::string_view name) { return FindFunction(name) != nullptr; }
    // Nothing when there is no such function.
    std::optional<LuaResults> CallFunction(std::string_view name, std::span<const LuaValue> args = {});
    // The same for `module`.`func`, with no results when there is no such function.
    LuaResults CallMethod(std::string_view module, std::string_view func, std::span<const LuaValue> args);
    // The same with the arguments as they are, which saves building values of them.
    template <class... Args>
        requires(!detail::ArgumentArray<Args...>)
    LuaResults CallMethod(std::string_view module, std::string_view func, Args&&... args) {
        LuaResults results;
        if constexpr (detail::AllPlain<Args...>) {
            RunPlain(SplitPath{module, func}, detail::PlainArray(args...), &results);
        } else if (const LuaFunctionHandle* function = FindFunction(SplitPath{module, func})) {
            results = Counted([&] { return (*function)(std::forward<Args>(args)...); });
        }
        return results;
    }
    // Whether there is such a function. Its results are not read.
    template <class... Args>
    bool CallFunctionNoReturn(std::string_view name, Args&&... args) {
        if constexpr (detail::AllPlain<Args...>) {
            return RunPlain(name, detail::PlainArray(args...), nullptr);
        } else {
            return Send(FindFunction(name), std::forward<Args>(args)...);
        }
    }
    template <class... Args>
    bool CallMethodNoReturn(std::string_view module, std::string_view func, Args&&... args) {
        if constexpr (detail::AllPlain<Args...>) {
            return RunPlain(SplitPath{module, func}, detail::PlainArray(args...), nullptr);
        } else {
            return Send(FindFunction(SplitPath{module, func}), std::forward<Args>(args)...);
        }
    }
    // What those come to when every argument is a boolean or a number: whether there is such a function. It collects
    // the results only when there is somewhere to put them.
    bool RunPlain(std::string_view name, std::span<const detail::PlainArgument> args, LuaResults* results);
    bool RunPlain(const SplitPath& path, std::span<const detail::PlainArgument> args, LuaResults* results);

    void LuaGC();
    // Stops the scripts' reporter, cancels their HTTP requests, detaches their callbacks and disposes the virtual
    // machine. If a step raises, the host stays open and the next call begins again.
    void Close();

    LuaCallbackLifetime& CallbackLifetime() const { return *callbacks; }
    const std::shared_ptr<LuaCallbackLifetime>& SharedCallbackLifetime() const { return callbacks; }
    // InvalidOperationException before the start.
    LuaRuntimeAdapter& Runtime() const;

    int CachedFunctionCount() const;
    int PeakCachedFunctionCount() const { return peak; }
    int64_t TotalFunctionCallCount() const { return calls; }
    int64_t MissingFunctionCount() const { return missing; }
    int64_t FailedFunctionCallCount() const { return failures; }

private:
    friend struct detail::LiveLuaHost;
    friend bool Util::RunPlainMethod(std::string_view, std::string_view, std::span<const detail::PlainArgument>,
                                     LuaResults*);

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

    bool IsStarted() const;
    bool RunsFrames() const { return IsStarted() && !callbacks->IsClosing(); }
    void RunBootstrap();
    const LuaFunctionHandle* FindFunction(std::string_view name);
    const LuaFunctionHandle* FindFunction(const SplitPath& path);
    template <class Path>
    const LuaFunctionHandle* FindAndCount(const Path& path);
    template <class Path>
    bool RunPlainAt(const Path& path, std::span<const detail::PlainArgument> args, LuaResults* results);
    // Out of line with the string it makes, so that a repeated path keeps a small frame.
    template <class Path>
    const LuaFunctionHandle* LookUp(const Path& path);
    // Counts a call and, if it raises, a failure.
    template <class Call>
    [[gnu::always_inline]] decltype(auto) Counted(const Call& call) {
        ++calls;
        try {
            return call();
        } catch (const std::exception&) {
            ++failures;
            throw;
        }
    }
    template <class... Args>
    bool Send(const LuaFunctionHandle* function, Args&&... args) {
        if (!function) return false;
        Counted([&] { function->Send(std::forward<Args>(args)...); });
        return true;
    }

    const std::shared_ptr<LuaCallbackLifetime> callbacks = std::make_shared<LuaCallbackLifetime>();
    // Once made, these two stay as long as the component, because a script may close the host in the middle of a call.
    std::unique_ptr<LuaRuntimeAdapter> runtime;
    std::unique_ptr<LuaRuntimeSession> session;

    std::shared_ptr<const ILuaModuleLoader> content;
    std::string entryModule, entryFunction;
    std::string updateFunction, fixedFunction, lateFunction;
    std::optional<std::string> gameHostModule;
    bool gameContent = false;
    bool closeInProgress = false;
    bool closed = false;

    // The slot that names this host; whichever of the two goes first tells the other.
    detail::LiveLuaHost* registration = nullptr;
    int peak = 0;
    int64_t calls = 0;
    int64_t missing = 0;
    int64_t failures = 0;
};

namespace Util {

// The live Lua host, or null. InvalidOperationException on another thread while one lives.
LuaManager* LuaHostOnThisThread();
// Calls the Lua function `module`.`func` and returns its results: none when it, or the Lua host, does not exist.
LuaResults CallMethod(std::string_view module, std::string_view func, std::span<const LuaValue> args);
// The same with the arguments as they are: Util::CallMethod("LoginManager", "OnWexinLogin", code).
template <class... Args>
    requires(!detail::ArgumentArray<Args...>)
LuaResults CallMethod(std::string_view module, std::string_view func, Args&&... args) {
    if constexpr (detail::AllPlain<Args...>) {
        LuaResults results;
        RunPlainMethod(module, func, detail::PlainArray(args...), &results);
        return results;
    } else {
        LuaManager* host = LuaHostOnThisThread();
        return host ? host->CallMethod(module, func, std::forward<Args>(args)...) : LuaResults();
    }
}
// The same for a call whose results nobody reads. Whether the function exists.
template <class... Args>
bool CallMethodNoReturn(std::string_view module, std::string_view func, Args&&... args) {
    if constexpr (detail::AllPlain<Args...>) {
        return RunPlainMethod(module, func, detail::PlainArray(args...), nullptr);
    } else {
        LuaManager* host = LuaHostOnThisThread();
        return host && host->CallMethodNoReturn(module, func, std::forward<Args>(args)...);
    }
}

}  // namespace Util
}  // namespace torvane
