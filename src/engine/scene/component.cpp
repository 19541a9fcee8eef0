#include "engine/scene/component.h"

#include <algorithm>

#include "base/errors.h"
#include "base/log.h"
#include "engine/scene/engine_state.h"

namespace torvane {

Transform& Component::GetTransform() const { return owner->GetTransform(); }
RectTransform& Component::GetRectTransform() const { return owner->GetRectTransform(); }
const std::string& Component::Name() const { return owner->Name(); }
void Component::SetName(std::string name) { owner->SetName(std::move(name)); }

void Component::SetEnabled(bool value) {
    enabled = value;
    Refresh();
}

RoutineHandle Component::StartRoutine(Routine routine, RoutineFailure onFailure) {
    if (dying || !owner->activeInHierarchy) {
        throw InvalidOperationException("A routine cannot start on '" + Name() + "', which is not active");
    }
    hasRoutines = true;
    return EngineState().routines.Start(*this, std::move(routine), std::move(onFailure));
}

void Component::StopAllRoutines() {
    if (std::exchange(hasRoutines, false)) EngineState().routines.StopAll(*this);
}

// Brings the component in line with its flags. Each callback may change them again and come back here, so the state is
// recorded before a callback runs and read anew after it.
void Component::Refresh() {
    if (owner->activeInHierarchy && !dying && !std::exchange(awoken, true)) Log::Guard([this] { Awake(); });
    const bool shouldRun = owner->activeInHierarchy && enabled && awoken && !dying;
    if (std::exchange(running, shouldRun) != shouldRun) Log::Guard([&] { shouldRun ? OnEnable() : OnDisable(); });
    if (!owner->activeInHierarchy) StopAllRoutines();
}

// The callbacks of a component's end. Its routines are unwound first, while all that they use is still there.
void Component::Shut() {
    if (std::exchange(dying, true)) return;
    Refresh();
    StopAllRoutines();
    if (awoken) Log::Guard([this] { OnDestroy(); });
    MarkDestroyed();
}

void Component::TearDown() {
    if (dying) return;
    Shut();
    auto& list = owner->components;
    const auto self = std::ranges::find(list, this, &std::unique_ptr<Component>::get);
    EngineState().scene.Bury(std::move(*self));
    list.erase(self);
}

template <>
const ComponentType& ComponentType::Of<RectTransform>() {
    static constexpr ComponentType type{nullptr, [](const Component& component) {
                                            return &component == &component.GetTransform() &&
                                                   component.GetTransform().AsRect() != nullptr;
                                        }};
    return type;
}

}  // namespace torvane
