#pragma once

#include <pthread.h>

#include "base/errors.h"

namespace torvane {

// Remembers the thread that made it, for objects that refuse every other.
class OwnerThread {
public:
    bool IsCurrent() const { return pthread_equal(thread, pthread_self()); }

    void Require(const char* message) const {
        if (!IsCurrent()) throw InvalidOperationException(message);
    }

private:
    pthread_t thread = pthread_self();
};

}  // namespace torvane
