#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"

namespace torvane::tour {

// Takes the process's log while it lives, and keeps it for the tour to check. Any thread may log meanwhile.
class Transcript {
public:
    Transcript();

    // Whether an entry so far holds `text`.
    bool Has(std::string_view text) const;
    // The first entry at the error level; "" when there is none.
    std::string FirstError() const;
    // Everything, as the log would have shown it.
    std::string Text() const;

private:
    struct Entry {
        Log::Level level;
        std::string text;
    };

    mutable std::mutex mutex;
    std::vector<Entry> entries;
    Log::Redirect redirect;
};

}  // namespace torvane::tour
