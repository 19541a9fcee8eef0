// Puts checked files in their places on other threads. Each is synced before its rename, so that a power cut never
// leaves a name without its bytes; meanwhile the transfer goes on to its next file, and the syncs of many files share
// the disk's flushes, which one after another would cost a flush each.
//
// It lives in the routine that awaits `Finish`, and its end waits for the placements under way. Any thread may add.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <string>

#include "core/worker_pool.h"
#include "engine/scene/routine.h"

namespace torvane::DirectHotUpdateManager {

class Placements {
public:
    // `temporary` has matched the signed digest of the file that belongs at `target`, whose folder exists.
    void Add(std::string temporary, std::string target);
    // Ends once every file added is in its place, and raises the first failure.
    Routine Finish();

private:
    static constexpr int Threads = 32;

    std::atomic<size_t> added = 0;
    std::atomic<size_t> placed = 0;
    std::mutex mutex;
    std::exception_ptr failure;
    WorkerPool pool{Threads};  // last, so that its threads end before anything that they use
};

}  // namespace torvane::DirectHotUpdateManager
