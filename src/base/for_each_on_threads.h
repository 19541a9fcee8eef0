// Work on many small files at once, for a caller that cannot go on until all of it is done.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace torvane {

// Calls job(0) to job(count - 1), on this thread and up to three more while there are enough jobs to share, and
// returns once all have returned. A job must not raise.
inline void ForEachOnThreads(size_t count, const std::function<void(size_t)>& job) {
    constexpr size_t MaxThreads = 4, JobsForAThread = 64;
    std::atomic<size_t> next = 0;
    const auto work = [&] {
        for (size_t i; (i = next++) < count;) job(i);
    };
    std::vector<std::jthread> helpers;
    try {
        for (size_t i = 1; i < std::min(MaxThreads, count / JobsForAThread + 1); ++i) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // A process out of threads still does all of the work, on fewer.
    }
    work();
}

}  // namespace torvane
