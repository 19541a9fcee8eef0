/*
 * Hosts the scripts: it chooses their source, starts the virtual machine, passes on frames and
 * calls by name, and closes everything down. The order is construction, one configuration,
 * InitStart, then calls and frames until Close; InitStart configures the game's content itself if
 * nothing was chosen. Calls by name meet in FindAndCount, and a function it finds runs inside
 * Counted, which keeps the totals. Util reaches the live host through a slot that the constructor
 * fills and the destructor clears.
 */
#include "lua/lua_manager.h"

#include <algorithm>

#include "base/files.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "engine/scene/engine.h"
#include "lua/module_snapshot.h"
#include "lua/runtime_adapter.h"

namespace torvane {
namespace {

// The tables Ploxa and System are globals from the start, so this is the one alias left to make.
constexpr std::string_view StartupAliasChunk = "unpack = table.unpack";
// The tests let this chunk pass quietly when the scripts never defined a reporter.
constexpr std::string_view DetachReporterChunk =
    "if ReporterManager and type(ReporterManager.Destroy)=='function' then ReporterManager.Destroy() end";

std::shared_ptr<const ILuaModuleCatalog> SelectGameContent() {
    const LuaHooks& hooks = Slot<LuaHooks>();
    if (Application::IsMobilePlatform()) {
        auto verified = hooks.takeVerifiedLua ? hooks.takeVerifiedLua() : nullptr;
        // An unset hook and a hook that returns null are refused alike; a phone never falls back
        // to the content folder.
        if (!verified) throw InvalidOperationException("Signed Lua release was not verified");
        return verified;
    }
    const std::string root = hooks.contentRoot ? hooks.contentRoot() : Application::StreamingAssetsPath();
    return IndexedLuaSourceSnapshot::Load(Files::FullPath(root));
}

}  // namespace

// Every call through Util looks here, so the host is held by a plain pointer rather than looked up by its id: the host
// clears it when it is freed, and it reads as gone from the moment it is destroyed, as a Ref would.
struct detail::LiveLuaHost {
    LiveLuaHost() = default;
    // The host points back at this very object. A copy's destructor would clear that link while
    // the original still named the host.
    LiveLuaHost(const LiveLuaHost&) = delete;
    LiveLuaHost& operator=(const LiveLuaHost&) = delete;
    ~LiveLuaHost() {
        if (host) host->registration = nullptr;
    }

    LuaManager* Alive() const { return IsAlive(host) ? host : nullptr; }

    OwnerThread thread;
    // Set by the first host and not cleared afterwards. Until then LuaHostOnThisThread answers
    // null on any thread; from then on it checks the thread even when the host is gone.
    bool wasSet = false;
    LuaManager* host = nullptr;
};

LuaManager::LuaManager() {
    if (Instance()) throw InvalidOperationException("Duplicate LuaManager");
    detail::LiveLuaHost& live = Slot<detail::LiveLuaHost>();
    // A host that was destroyed but not yet freed may still be named here, since Instance reads it
    // as gone. It is unlinked first, or its destructor would later clear the slot of the new host.
    if (live.host) live.host->registration = nullptr;
    live.thread = OwnerThread();
    live.wasSet = true;
    live.host = this;
    registration = &live;
}

LuaManager::~LuaManager() {
    if (registration) registration->host = nullptr;
}

LuaManager* LuaManager::Instance() { return Slot<detail::LiveLuaHost>().Alive(); }

void LuaManager::ConfigureLua(std::shared_ptr<const ILuaModuleLoader> loader, std::string module, std::string function,
                              std::string update, std::string fixedUpdate, std::string lateUpdate) {
    if (update.empty() != fixedUpdate.empty() || update.empty() != lateUpdate.empty()) {
        throw ArgumentException("Supply all three frame callback paths or none");
    }
    // Close drops `content`, so `closed` has to be tested as well to keep a closed manager from
    // being configured again.
    if (closed || content) throw InvalidOperationException("Manager already configured or closed");
    if (!loader) throw ArgumentNullException("loader");
    LuaModuleName::Canonicalize(module);
    if (function.empty()) throw ArgumentException("Entry function required");

    // Nothing is stored until every check has passed, so a refused call leaves the manager ready
    // for another attempt.
    content = std::move(loader);
    entryModule = std::move(module);
    entryFunction = std::move(function);
    updateFunction = std::move(update);
    fixedFunction = std::move(fixedUpdate);
    lateFunction = std::move(lateUpdate);
}

void LuaManager::ConfigureGameLua(std::shared_ptr<const ILuaModuleCatalog> catalog,
                                  std::optional<std::string> hostModule) {
    if (hostModule) LuaModuleName::Canonicalize(*hostModule);
    ConfigureLua(std::move(catalog), "Main", "Main", "Update", "FixedUpdate", "LateUpdate");
    gameHostModule = std::move(hostModule);
    // Set only once ConfigureLua has accepted the content, because this flag decides whether
    // RunBootstrap loads the game's libraries and whether Close runs the reporter chunk.
    gameContent = true;
}

void LuaManager::InitStart() {
    if (closed) throw ObjectDisposedException("LuaManager");
    if (IsStarted()) return;
    if (!content) ConfigureGameLua(SelectGameContent());
    // The session is stored before its Start runs, so one that exists without being started means
    // that an earlier start did not finish.
    if (session) throw InvalidOperationException("Failed startup requires a new manager");
    // Chunk names carry the module alone, so that Lua cites it whole; which sources they are is said here once.
    if (const auto* versioned = dynamic_cast<const IVersionedLuaModuleCatalog*>(content.get())) {
        Log::Info("[Startup] Lua sources " + versioned->Version());
    }

    runtime = std::make_unique<LuaRuntimeAdapter>();
    session = std::make_unique<LuaRuntimeSession>(*runtime, [this] { callbacks->Dispose(); });
    session->Start(
        content, entryModule, entryFunction, [this](ILuaRuntime&) { RunBootstrap(); },
        [this](ILuaRuntime&) {
            // ConfigureLua admits all three paths or none, so testing one of them is enough.
            if (!updateFunction.empty()) runtime->BindFrameCallbacks(updateFunction, fixedFunction, lateFunction);
        });
}

void LuaManager::RunBootstrap() {
    runtime->InstallEngineCoroutines(*this);
    // Content chosen through ConfigureLua alone gets the engine coroutines and none of the game's
    // modules.
    if (!gameContent) return;

    runtime->InstallProjectLibraries();
    runtime->ExecuteModule("Logic/Bootstrap/Lua53Module");
    runtime->ExecuteChunk(StartupAliasChunk, "@Corvale/StartupAliases.lua");
    runtime->ExecuteModule("Logic/Bootstrap/GameLuaAliases");
    runtime->ExecuteModule("Logic/Bootstrap/GameFrameLoop");
    if (gameHostModule) runtime->ExecuteModule(*gameHostModule);
}

void LuaManager::DoFile(std::string_view name) {
    if (!IsStarted()) throw InvalidOperationException("LuaManager not started");
    session->ExecuteModule(LuaModuleName::WithoutExtension(name));
}

bool LuaManager::IsStarted() const { return session && session->IsStarted(); }

// Every call by name passes here, so the checks are made once each: the session's start also checks the thread, which
// the runtime's cache then need not do again.
template <class Path>
[[gnu::always_inline]] inline const LuaFunctionHandle* LuaManager::FindAndCount(const Path& path) {
    // While Close is at work its own steps may still call functions by name, although the
    // callbacks are already closing; once they close by any other route, calls find nothing. An
    // empty path or a host that is not running returns null here without being counted as missing.
    if (!IsStarted() || (callbacks->IsClosing() && !closeInProgress) || path.size() == 0) [[unlikely]]
        return nullptr;
    if (const LuaFunctionHandle* cached = runtime->FindCachedFunction(path)) [[likely]]
        return cached;
    return LookUp(path);
}

template <class Path>
[[gnu::noinline]] const LuaFunctionHandle* LuaManager::LookUp(const Path& path) {
    const LuaFunctionHandle* function = runtime->FindFunction(std::string(path));
    // The cache grows only here, so its peak is only seen here.
    if (function) {
        peak = std::max(peak, runtime->CachedFunctionCount());
    } else {
        // A missing function is never found in the cache, so each request for it comes here and
        // counts again: three calls to an absent function add three, and HasFunction adds one too.
        ++missing;
    }
    return function;
}

const LuaFunctionHandle* LuaManager::FindFunction(std::string_view name) { return FindAndCount(name); }

template <class Path>
[[gnu::always_inline]] inline bool LuaManager::RunPlainAt(const Path& path, std::span<const detail::PlainArgument> args,
                                                          LuaResults* results) {
    const LuaFunctionHandle* function = FindAndCount(path);
    if (!function) return false;
    // Only the call is counted here, not the lookup. An exception passes through, so false means
    // just that there was no function.
    Counted([&] { function->Run(args, results); });
    return true;
}

bool LuaManager::RunPlain(std::string_view name, std::span<const detail::PlainArgument> args, LuaResults* results) {
    return RunPlainAt(name, args, results);
}

bool LuaManager::RunPlain(const SplitPath& path, std::span<const detail::PlainArgument> args, LuaResults* results) {
    return RunPlainAt(path, args, results);
}

const LuaFunctionHandle* LuaManager::FindFunction(const SplitPath& path) { return FindAndCount(path); }

LuaResults LuaManager::CallMethod(std::string_view module, std::string_view func, std::span<const LuaValue> args) {
    const LuaFunctionHandle* function = FindFunction(SplitPath{module, func});
    // Empty results also come from a function that returns nothing; CallFunction tells the two
    // apart with its nullopt.
    if (!function) return {};
    return Counted([&] { return function->Call(args); });
}

std::optional<LuaResults> LuaManager::CallFunction(std::string_view name, std::span<const LuaValue> args) {
    const LuaFunctionHandle* function = FindFunction(name);
    if (!function) return std::nullopt;
    return Counted([&] { return function->Call(args); });
}

void LuaManager::Update() {
    if (!RunsFrames()) return;
    // A failing detach or expiry test is logged; the game's frame goes on.
    Log::Guard([this] { callbacks->PruneExpired(); });
    // Asked a second time because pruning can run code that closes the host.
    if (RunsFrames()) session->Update(Time::DeltaTime(), Time::UnscaledDeltaTime());
}

void LuaManager::FixedUpdate() {
    if (RunsFrames()) session->FixedUpdate(Time::FixedDeltaTime);
}

void LuaManager::LateUpdate() {
    if (RunsFrames()) session->LateUpdate();
}

void LuaManager::LuaGC() {
    if (IsStarted()) runtime->CollectGarbage();
}

void LuaManager::Close() {
    // A script run by one of the steps below may call Close again; that inner call returns at once
    // and the outer one carries on.
    if (closed || closeInProgress) return;
    closeInProgress = true;
    // Reset on an exception too, otherwise the next attempt would return above without doing
    // anything.
    const ScopeExit done([this] { closeInProgress = false; });

    // This needs a working virtual machine, so it comes before anything is taken down.
    if (gameContent && IsStarted()) runtime->ExecuteChunk(DetachReporterChunk, "@Corvale/DetachSourceReporter.lua");
    Slot<LuaHooks>().cancelHttpRequests();
    // The callbacks are detached while the virtual machine still exists; the session disposes of
    // it next.
    callbacks->Dispose();
    if (session) session->Dispose();
    content = nullptr;
    // Set last, so that a step that throws leaves the manager open for another Close.
    closed = true;
}

void LuaManager::OnDestroy() {
    if (Log::Guard([this] { Close(); })) return;

    // There will be no further attempt, so a script that fails every time must not keep the rest from happening.
    Log::Guard(Slot<LuaHooks>().cancelHttpRequests);
    // Each step has a guard of its own, so one failure does not stop the next. Close may already
    // have done some of them before it threw, so they have to bear a second call.
    Log::Guard([this] { callbacks->Dispose(); });
    closed = true;
    if (runtime) runtime->Dispose();
}

LuaRuntimeAdapter& LuaManager::Runtime() const {
    if (!runtime) throw InvalidOperationException("LuaManager not started");
    return *runtime;
}

int LuaManager::CachedFunctionCount() const { return runtime ? runtime->CachedFunctionCount() : 0; }

LuaManager* Util::LuaHostOnThisThread() {
    const detail::LiveLuaHost& live = Slot<detail::LiveLuaHost>();
    // Before any host was made there is no owner to compare with, so every thread simply gets
    // null.
    if (!live.wasSet) return nullptr;
    // Before the host is looked at, which only the main thread may do.
    live.thread.Require("Lua session requires its owner thread");
    return live.Alive();
}

bool Util::RunPlainMethod(std::string_view module, std::string_view func, std::span<const detail::PlainArgument> args,
                          LuaResults* results) {
    LuaManager* host = LuaHostOnThisThread();
    // False stands both for no host and for no such function.
    return host && host->RunPlainAt(SplitPath{module, func}, args, results);
}

LuaResults Util::CallMethod(std::string_view module, std::string_view func, std::span<const LuaValue> args) {
    LuaManager* host = LuaHostOnThisThread();
    return host ? host->CallMethod(module, func, args) : LuaResults();
}

}  // namespace torvane
