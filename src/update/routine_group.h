#pragma once

#include <exception>
#include <vector>

#include "engine/scene/component.h"

namespace torvane {

// Routines that run side by side on behalf of another, which owns the group. They cannot outlive it: when the owner
// ends, fails or is stopped, they are unwound with it. Main thread only.
class RoutineGroup {
public:
    explicit RoutineGroup(Component& host) : host(host) {}
    ~RoutineGroup() {
        for (const RoutineHandle& member : members) member.Stop();
    }
    RoutineGroup(const RoutineGroup&) = delete;
    RoutineGroup& operator=(const RoutineGroup&) = delete;

    void Start(Routine routine) { members.push_back(host->StartRoutine(Watch(std::move(routine)))); }

    // How many are still running. Raises the first error that ended one of them.
    size_t Running() {
        if (failure) std::rethrow_exception(failure);
        std::erase_if(members, [](const RoutineHandle& member) { return member.IsDone(); });
        return members.size();
    }

private:
    Routine Watch(Routine routine) {
        try {
            co_await routine;
        } catch (const std::exception&) {
            if (!failure) failure = std::current_exception();
        }
    }

    Ref<Component> host;
    std::vector<RoutineHandle> members;
    std::exception_ptr failure;
};

}  // namespace torvane
