#pragma once

#include <utility>

namespace torvane {

// Runs an action when its scope ends, however it ends. The action must not raise.
template <class F>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(F action) : action(std::move(action)) {}
    ~ScopeExit() { action(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F action;
};

}  // namespace torvane
