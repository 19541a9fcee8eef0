#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "base/errors.h"
#include "base/log.h"

namespace torvane {

// A first-in first-out queue with an optional bound, which keeps count of what passed through. Any thread may call.
template <class T>
class ThreadSafeQueue {
public:
    void Enqueue(T item) { TryEnqueue(item, 0); }

    // Takes `item` over, unless `maxCount` is positive and that many are waiting.
    bool TryEnqueue(T& item, int maxCount) {
        std::lock_guard lock(syncRoot);
        if (maxCount > 0 && std::ssize(items) >= maxCount) {
            ++totalDiscardedCount;
            return false;
        }
        items.push_back(std::move(item));
        ++totalEnqueuedCount;
        peakCount = std::max(peakCount, static_cast<int>(items.size()));
        return true;
    }

    std::optional<T> TryDequeue() {
        std::lock_guard lock(syncRoot);
        if (items.empty()) return std::nullopt;
        std::optional<T> item = std::move(items.front());
        items.pop_front();
        ++totalDequeuedCount;
        return item;
    }

    // Discards every item and returns how many there were. The handler sees each of them under the lock.
    int Clear(const std::function<void(T&)>& discardHandler = {}) {
        std::lock_guard lock(syncRoot);
        for (T& item : items) {
            try {
                if (discardHandler) discardHandler(item);
            } catch (const std::exception& error) {
                Log::Error("Discarded queue item cleanup failed\n" + Describe(error));
            }
        }
        const int count = static_cast<int>(items.size());
        items.clear();
        totalDiscardedCount += count;
        return count;
    }

    int Count() const {
        std::lock_guard lock(syncRoot);
        return static_cast<int>(items.size());
    }
    int PeakCount() const { return Read(peakCount); }
    int64_t TotalEnqueuedCount() const { return Read(totalEnqueuedCount); }
    int64_t TotalDequeuedCount() const { return Read(totalDequeuedCount); }
    // Refused by a full queue, or cleared.
    int64_t TotalDiscardedCount() const { return Read(totalDiscardedCount); }

private:
    template <class Counter>
    Counter Read(const Counter& counter) const {
        std::lock_guard lock(syncRoot);
        return counter;
    }

    mutable std::mutex syncRoot;
    std::deque<T> items;
    int peakCount = 0;
    int64_t totalEnqueuedCount = 0;
    int64_t totalDequeuedCount = 0;
    int64_t totalDiscardedCount = 0;
};

}  // namespace torvane
