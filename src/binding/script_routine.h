#pragma once

#include <memory>

#include "engine/scene/component.h"

namespace torvane {

// A routine that a bound member returned to a script, which may start it or wait on it, once.
class ScriptRoutine {
public:
    // `subject` or `owner` is the object whose member made the routine, if there is one.
    ScriptRoutine(Routine routine, Ref<Component> subject, std::shared_ptr<void> owner);

    // Runs the routine on the component that made it, so that it cannot outlive that component, and otherwise on
    // `host`. InvalidOperationException when it was started before or its component is gone.
    RoutineHandle Start(Component& host, RoutineFailure onFailure = {});

private:
    std::shared_ptr<void> owner;
    Ref<Component> subject;
    Routine routine;
};

}  // namespace torvane
