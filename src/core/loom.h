#pragma once

#include <cstdint>
#include <functional>

#include "engine/scene/component.h"

namespace torvane {

// The dispatcher: the one place where work crosses between threads. Its component, on an object named "Loom", runs
// what was queued for the main thread once a frame, and hosts the routines of services that have no object of their
// own. What is still queued when it is destroyed never runs.
class Loom final : public Component {
public:
    using Work = std::function<void()>;

    static constexpr int MaxThreads = 8;

    // Main thread only. These two make a dispatcher if there is none; once the engine is stopping they do not, and
    // `Current` may be null.
    static void Initialize();
    static Loom* Current();

    // Any thread may call. Has `action` run in the next pass, or in the first one after `time` seconds of game time.
    // In a pass the undelayed actions come first, each kind in the order it was queued. What an action raises is
    // logged. While there is no dispatcher, another thread's action waits for one.
    //
    // `action` is destroyed on the main thread.
    static void QueueOnMainThread(Work action, float time = 0);

    // Any thread may call. Has `a` run, and destroyed, on one of at most MaxThreads workers; what it raises is only
    // counted. The engine's stop waits for all of them.
    static void RunAsync(Work a);

    static int PeakPendingActionCount();
    static int PeakPendingDelayedCount();
    static int PeakPendingAsyncActionCount();
    static int64_t TotalQueuedActionCount();
    static int64_t TotalExecutedActionCount();
    static int64_t CallbackFailureCount();
    static int64_t AsyncCallbackFailureCount();

private:
    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    bool IsCurrent() const;
};

}  // namespace torvane
