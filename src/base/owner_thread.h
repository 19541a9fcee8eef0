#pragma once

#include "base/errors.h"

namespace torvane {

// Remembers the thread that made it, for objects that refuse every other.
class OwnerThread {
public:
    bool IsCurrent() const { return thread == __builtin_thread_pointer(); }

    void Require(const char* message) const {
        if (!IsCurrent()) throw InvalidOperationException(message);
    }

private:
    // Unlike a thread's id it is read without a call, which counts on every way into Lua.
    const void* thread = __builtin_thread_pointer();
};

}  // namespace torvane
