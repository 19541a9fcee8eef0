#include "core/loom.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/log.h"
#include "core/core_hooks.h"
#include "core/worker_pool.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

// Actions on their way to the main thread. Its lists keep their storage, so a steady load allocates nothing.
class Inbox {
public:
    void Add(Loom::Work action, double due) {
        const std::lock_guard lock(mutex);
        waiting.push_back({due, std::move(action)});
        peak = std::max<int>(peak, waiting.size());
    }

    // Moves the actions that are due to the end of `taken`, in the order they were added.
    void TakeDue(double now, std::vector<Loom::Work>& taken) {
        const std::lock_guard lock(mutex);
        for (DelayedQueueItem& item : waiting) {
            if (now >= item.time) taken.push_back(std::exchange(item.action, nullptr));
        }
        std::erase_if(waiting, [](const DelayedQueueItem& item) { return !item.action; });
    }

    void Clear() {
        std::vector<DelayedQueueItem> dropped;  // destroyed after the lock is released
        const std::lock_guard lock(mutex);
        dropped.swap(waiting);
    }

    int Peak() const { return peak; }

private:
    struct DelayedQueueItem {
        double time;
        Loom::Work action;
    };

    std::mutex mutex;
    std::vector<DelayedQueueItem> waiting;
    std::atomic<int> peak = 0;
};

// The queues live here and not in the component, which other threads could not keep from being destroyed.
struct Dispatch {
    Dispatch() {
        Engine::Current().On(Phase::Stop, [this] {
            workers.Finish();
            DropPending();
        });
    }

    void DropPending() {
        actions.Clear();
        delayed.Clear();
    }

    Ref<Loom> current;
    Inbox actions;
    Inbox delayed;
    std::vector<Loom::Work> running;
    std::atomic<int64_t> totalQueuedActionCount = 0;
    std::atomic<int64_t> totalExecutedActionCount = 0;
    std::atomic<int64_t> callbackFailureCount = 0;
    WorkerPool workers{Loom::MaxThreads};  // last, so that its jobs end while the rest still stands
};

void ExecuteAction(Dispatch& dispatch, const Loom::Work& action) {
    ++dispatch.totalExecutedActionCount;
    try {
        action();
    } catch (const std::exception& error) {
        ++dispatch.callbackFailureCount;
        Log::Error("Loom main-thread callback failed\n" + torvane::Describe(error));
    }
}

}  // namespace

void Loom::Initialize() {
    if (!Slot<Dispatch>().current && !Engine::Current().IsStopping()) SceneObject::Create("Loom").AddComponent<Loom>();
}

Loom* Loom::Current() {
    Initialize();
    return Slot<Dispatch>().current.Get();
}

void Loom::QueueOnMainThread(Work action, float time) {
    if (!action || (Engine::IsMainThread() && !Current())) return;
    Dispatch& dispatch = Slot<Dispatch>();
    if (time == 0) {
        dispatch.actions.Add(std::move(action), 0);
    } else {
        dispatch.delayed.Add(std::move(action), Time::GameTime() + time);
    }
    ++dispatch.totalQueuedActionCount;
}

void Loom::RunAsync(Work a) {
    if (a) Slot<Dispatch>().workers.Add(std::move(a));
}

int Loom::PeakPendingActionCount() { return Slot<Dispatch>().actions.Peak(); }
int Loom::PeakPendingDelayedCount() { return Slot<Dispatch>().delayed.Peak(); }
int Loom::PeakPendingAsyncActionCount() { return Slot<Dispatch>().workers.PeakPendingCount(); }
int64_t Loom::TotalQueuedActionCount() { return Slot<Dispatch>().totalQueuedActionCount; }
int64_t Loom::TotalExecutedActionCount() { return Slot<Dispatch>().totalExecutedActionCount; }
int64_t Loom::CallbackFailureCount() { return Slot<Dispatch>().callbackFailureCount; }
int64_t Loom::AsyncCallbackFailureCount() { return Slot<Dispatch>().workers.FailureCount(); }

bool Loom::IsCurrent() const { return Slot<Dispatch>().current.Get() == this; }

void Loom::Awake() {
    if (Ref<Loom>& current = Slot<Dispatch>().current; current) {
        SetEnabled(false);
    } else {
        current = this;
    }
}

void Loom::Update() {
    Dispatch& dispatch = Slot<Dispatch>();
    for (Inbox* inbox : {&dispatch.actions, &dispatch.delayed}) {
        if (!IsCurrent()) return;
        inbox->TakeDue(Time::GameTime(), dispatch.running);
        for (const Work& action : dispatch.running) ExecuteAction(dispatch, action);
        dispatch.running.clear();
    }
}

void Loom::OnApplicationQuit() {
    if (IsCurrent()) Slot<CoreHooks>().cancelAllRequests();
}

void Loom::OnDestroy() {
    if (!IsCurrent()) return;
    Slot<Dispatch>().DropPending();
    Slot<Dispatch>().current = nullptr;
    // Its requests end with it, and their answers would have run here; the next dispatcher tells their error
    // handlers. While the engine stops there is none, and nobody is left to wait.
    Log::Guard([] { Slot<CoreHooks>().failAllRequests("HTTP request cancelled: the dispatcher was destroyed"); });
}

}  // namespace torvane
