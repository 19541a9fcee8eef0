// The started routines of an engine. Only the sources of this folder include it.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/component.h"

namespace torvane {

class Scheduler {
public:
    RoutineHandle Start(Component& owner, Routine routine, RoutineFailure onFailure);
    // Resumes, in the order they were started, the routines whose wait is of this pass and over.
    void RunPass(Wait::Pass pass);
    void StopAll(const Component& owner);

private:
    std::vector<std::shared_ptr<detail::RoutineRun>> runs;
};

}  // namespace torvane
