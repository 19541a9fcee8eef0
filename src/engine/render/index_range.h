#pragma once

#include <algorithm>
#include <cstddef>

namespace torvane {

// The elements from `begin` up to, and without, `end`.
struct IndexRange {
    size_t begin = 0;
    size_t end = 0;

    size_t Count() const { return end - begin; }
    bool IsEmpty() const { return begin == end; }
    // Grows to hold `other` too.
    void Include(IndexRange other) {
        if (other.IsEmpty()) return;
        *this = IsEmpty() ? other : IndexRange{std::min(begin, other.begin), std::max(end, other.end)};
    }
};

}  // namespace torvane
