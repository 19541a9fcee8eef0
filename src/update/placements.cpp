/*
 * Syncs and then renames each file on a pool thread, while `Finish` waits for the count of ended
 * placements to reach the count added.
 */
#include "update/placements.h"

#include "base/files.h"
#include "base/scope_exit.h"

namespace torvane::DirectHotUpdateManager {

void Placements::Add(std::string temporary, std::string target) {
    ++added;
    pool.Add([this, temporary = std::move(temporary), target = std::move(target)] {
        // Counts failures too, and only after `failure` is set; otherwise `Finish` could wait
        // forever or miss one.
        const ScopeExit counted([&] { ++placed; });
        try {
            Files::Sync(temporary);
            Files::Move(temporary, target);
        } catch (const std::exception&) {
            const std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
        }
    });
}

Routine Placements::Finish() {
    co_await WaitUntil([this] { return placed == added; });
    const std::lock_guard lock(mutex);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace torvane::DirectHotUpdateManager
