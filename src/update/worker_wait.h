#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>

#include "core/worker_pool.h"
#include "engine/scene/routine.h"

namespace torvane {

// `co_await OnWorkers(count, job)` calls job(0) to job(count - 1) on a few other threads while frames go on, and raises
// the first error of any. No call outlives the wait, so a job may use its routine's variables: stopping the routine
// waits for the calls that have begun and drops the rest.
class OnWorkers final : public Wait {
public:
    // With one thread the calls follow each other in order.
    OnWorkers(size_t count, std::function<void(size_t)> job, size_t threads = MaxThreads, Pass pass = Pass::Frame)
        : Wait(pass), count(count), job(std::move(job)) {
        for (size_t i = 0; i < std::min(count, threads); ++i) pool.Add([this] { Work(); });
    }
    // With `Pass::EndOfFrame` a short job ends its wait in the frame that began it.
    explicit OnWorkers(std::function<void()> job, Pass pass = Pass::Frame)
        : OnWorkers(1, [job = std::move(job)](size_t) { job(); }, 1, pass) {}
    ~OnWorkers() override { next = count; }

    bool IsOver() override { return finished == count; }
    void await_resume() const { RaiseFailure(); }

    // For a routine that polls instead. The second is for when the wait is over.
    float Progress() const { return count == 0 ? 1 : static_cast<float>(finished) / static_cast<float>(count); }
    void RaiseFailure() const {
        if (failure) std::rethrow_exception(failure);
    }

private:
    static constexpr int MaxThreads = 4;

    void Work() {
        for (size_t index; (index = next++) < count; ++finished) {
            try {
                job(index);
            } catch (const std::exception&) {
                if (!failed.test_and_set()) failure = std::current_exception();
            }
        }
    }

    const size_t count;
    const std::function<void(size_t)> job;
    std::atomic<size_t> next = 0;
    std::atomic<size_t> finished = 0;
    std::atomic_flag failed;
    std::exception_ptr failure;
    WorkerPool pool{MaxThreads};  // last, so that its threads end before anything that they use
};

}  // namespace torvane
