/*
 * Merges clean-up requests into runs, one at a time. A request starts a delay timer, whose end
 * starts the run, and a second timer polls the unloading until `Finish` closes the run and
 * schedules another if one was asked for meanwhile. All state sits in one `Cleaner` in an engine
 * slot, which the timer callbacks point to.
 */
#include "ui/util_memory.h"

#include <malloc.h>

#include "base/log.h"
#include "core/timer_manager.h"
#include "engine/bundles/resources.h"
#include "engine/scene/engine.h"
#include "lua/lua_manager.h"

namespace torvane::Util {
namespace {

class Cleaner {
public:
    void Request() {
        ++status.requestCount;
        // Noted even when `Schedule` returns early, so that `Finish` sees a request made during a
        // run.
        requested = true;
        Schedule();
    }

    MemoryCleanupStatus status;

private:
    void Schedule() {
        // Requests at 0, 0.05 and 0.1 seconds share the run at about 0.15: three requests are
        // counted and one run.
        if (status.running || startPending) return;
        startPending = true;
        TimerManager::AddDelayHandler([this](float) { Start(); }, MemoryCleanupDelaySeconds, 1);
    }

    void Start() {
        // Cleared before the work, not after it, or a request made during the run would be lost.
        startPending = requested = false;
        status.running = true;
        ++status.runCount;
        try {
            if (LuaManager* lua = LuaManager::Instance()) lua->LuaGC();
            unload = Resources::UnloadUnusedAssets();
        } catch (const std::exception& error) {
            ++status.failureCount;
            Log::Error("Memory cleanup failed\n" + Describe(error));
        }
        // `unload` is null after a failure, since `Finish` resets it after each run. A failed run
        // thus ends at once instead of leaving `running` set for good.
        if (!unload || unload->IsDone()) return Finish();
        pollTimer = TimerManager::AddHandler([this](float) {
            if (unload->IsDone()) Finish();
        });
    }

    void Finish() {
        TimerManager::RemoveHandler(std::exchange(pollTimer, nullptr));
        unload = nullptr;
        CollectIfDue();
        status.running = false;
        if (requested) Schedule();
    }

    // The first clean-up only starts the interval.
    void CollectIfDue() {
        const double now = Time::RealtimeSinceStartup();
        if (lastCollection) {
            // Returns without moving `lastCollection`. With runs at 10, 30 and 45 seconds, the
            // first sets the mark, the second is 20 seconds after it and skips, and the third, at
            // 35, collects and moves the mark to 45.
            if (now - *lastCollection < ManagedCollectionIntervalSeconds) return;
            malloc_trim(0);
            ++status.managedCollectionCount;
        }
        lastCollection = now;
    }

    bool requested = false;
    bool startPending = false;
    std::shared_ptr<AsyncOperation> unload;
    std::shared_ptr<TimerInfo> pollTimer;
    std::optional<double> lastCollection;
};

}  // namespace

void ClearMemory() { Slot<Cleaner>().Request(); }

const MemoryCleanupStatus& MemoryCleanup() { return Slot<Cleaner>().status; }

}  // namespace torvane::Util
