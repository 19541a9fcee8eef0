#include "binding/script_routine.h"

#include "base/errors.h"

namespace torvane {
namespace {

// Parameters are destroyed in reverse, so the owner outlasts the routine that works on it.
Routine RunWhileHolding([[maybe_unused]] std::shared_ptr<void> owner, Routine routine) { co_await routine; }

}  // namespace

ScriptRoutine::ScriptRoutine(Routine routine, Ref<Component> subject, std::shared_ptr<void> owner)
    : owner(std::move(owner)), subject(subject), routine(std::move(routine)) {}

RoutineHandle ScriptRoutine::Start(Component& host, RoutineFailure onFailure) {
    if (!routine) throw InvalidOperationException("The routine has been started before");
    Component& runner = subject.WasSet() ? *subject : host;
    return runner.StartRoutine(RunWhileHolding(std::move(owner), std::move(routine)), std::move(onFailure));
}

}  // namespace torvane
