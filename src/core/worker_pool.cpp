/*
 * Runs queued jobs on threads that `Add` starts and that end themselves once the queue is empty. A
 * thread moves its own list node from `working` to `ended`, where `Add` or `Finish` joins it. One
 * mutex guards the queue and both lists.
 */
#include "core/worker_pool.h"

#include <algorithm>
#include <utility>

namespace torvane {

void WorkerPool::Add(Job job) {
    const std::lock_guard lock(mutex);
    // A thread lists itself as ended under the lock and never takes it again, so these joins are brief.
    for (std::thread& thread : std::exchange(ended, {})) thread.join();

    if (working.size() < maxThreads) {
        // Built in a list of its own, because splicing keeps the iterator given to the thread
        // valid.
        Threads fresh(1);
        fresh.front() = std::thread(&WorkerPool::Work, this, fresh.begin());
        working.splice(working.end(), fresh);
    }
    pending.push_back(std::move(job));
    peakPending = std::max<int>(peakPending, pending.size());
}

void WorkerPool::Finish() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [&] { return working.empty(); });
    for (std::thread& thread : std::exchange(ended, {})) thread.join();
}

void WorkerPool::Work(Threads::iterator self) {
    std::unique_lock lock(mutex);
    while (!pending.empty()) {
        Job job = std::move(pending.front());
        pending.pop_front();
        lock.unlock();
        try {
            job();
        } catch (const std::exception&) {
            ++failures;
        }
        // Destroys what the job captured before locking, so that a destructor may call `Add`.
        job = nullptr;
        lock.lock();
    }
    ended.splice(ended.end(), working, self);
    idle.notify_all();
}

}  // namespace torvane
