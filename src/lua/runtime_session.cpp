/*
 * Takes a runtime through its one start and its disposal. Start runs the setup, the entry module
 * and the entry function with the hooks between them, and disposes the session if a step throws.
 * Each step fetches the runtime through Open, which refuses once a script has disposed the
 * session.
 */
#include "lua/runtime_session.h"

namespace torvane {

LuaRuntimeSession::LuaRuntimeSession(ILuaRuntime& runtime, std::function<void()> detachCallbacks)
    : runtime(runtime), detachCallbacks(std::move(detachCallbacks)) {}

void LuaRuntimeSession::Start(std::shared_ptr<const ILuaModuleLoader> loader, const std::string& entryModule,
                              const std::string& entryFunction, const Hook& afterInitialize, const Hook& beforeEntry) {
    CheckThread();
    Open();
    if (startAttempted) throw InvalidOperationException("Session startup already attempted");
    if (!loader) throw ArgumentNullException("loader");
    // Called only for its exception: a bad name fails here, before the single attempt is used up.
    LuaModuleName::Canonicalize(entryModule);
    if (entryFunction.empty()) throw ArgumentException("Entry function required");

    startAttempted = true;
    try {
        // Each step runs scripts, and a script may close the host.
        Open().Initialize(std::move(loader));
        if (afterInitialize) afterInitialize(Open());
        Open().ExecuteModule(entryModule);
        if (beforeEntry) beforeEntry(Open());
        Open().Call(entryFunction, {});
        // The entry function may itself have disposed the session, which must not then be marked
        // as started.
        Open();
        started = true;
    } catch (const std::exception&) {
        const std::exception_ptr failure = std::current_exception();
        try {
            Dispose();
        } catch (const std::exception&) {
            throw AggregateException("Lua startup and cleanup failed", {failure, std::current_exception()});
        }
        throw;
    }
}

void LuaRuntimeSession::Dispose() {
    CheckThread();
    if (disposed) return;
    started = false;
    if (detachCallbacks) detachCallbacks();
    runtime.Dispose();
    // Set last, so that a Dispose that threw on the way can be called again.
    disposed = true;
}

ILuaRuntime& LuaRuntimeSession::Open() const {
    if (disposed) throw ObjectDisposedException("LuaRuntimeSession");
    return runtime;
}

ILuaRuntime& LuaRuntimeSession::Running() const {
    // A disposed session passes this test, so that Open reports it as disposed and not as never
    // started.
    if (!IsStarted() && !disposed) throw InvalidOperationException("Session has not started");
    return Open();
}

}  // namespace torvane
