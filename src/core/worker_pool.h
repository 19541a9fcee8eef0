#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace torvane {

// Starts jobs in the order they were added, on threads that exist only while there is work. With one thread they also
// end in that order. Any thread may add, and so may a job.
class WorkerPool {
public:
    using Job = std::function<void()>;

    explicit WorkerPool(int maxThreads) : maxThreads(maxThreads) {}
    ~WorkerPool() { Finish(); }

    void Add(Job job);
    // Returns once every job has run and every thread has ended. Not for a job to call.
    void Finish();

    int PeakPendingCount() const { return peakPending; }
    // The number of jobs that raised.
    int64_t FailureCount() const { return failures; }

private:
    using Threads = std::list<std::thread>;

    void Work(Threads::iterator self);

    const size_t maxThreads;
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> pending;
    Threads working;
    Threads ended;  // yet to be joined
    std::atomic<int> peakPending = 0;
    std::atomic<int64_t> failures = 0;
};

}  // namespace torvane
