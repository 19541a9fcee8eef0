// `Util`: the memory clean-up. It runs on the frame timers.
#pragma once

#include <cstdint>

namespace torvane::Util {

inline constexpr float MemoryCleanupDelaySeconds = 0.15f;
inline constexpr float ManagedCollectionIntervalSeconds = 30;

// Asks for a clean-up: a full Lua collection, the unloading of unused assets and, at most once in the interval, the
// host's own collection, which hands free heap back to the system. All the requests of the delay share one run, and
// those made during a run share the next. It never raises.
void ClearMemory();

struct MemoryCleanupStatus {
    int64_t requestCount = 0;
    int64_t runCount = 0;
    int64_t failureCount = 0;
    int64_t managedCollectionCount = 0;
    bool running = false;
};
const MemoryCleanupStatus& MemoryCleanup();

}  // namespace torvane::Util
