#pragma once

#include "base/log.h"
#include "engine/scene/scene_object.h"

namespace torvane {

// Calls `tell` with each running component of `object` that is a `Receiver`. What it raises is logged.
template <class Receiver, class F>
void TellReceivers(const SceneObject& object, F tell) {
    for (Component* component : object.GetComponents(ComponentType::Of<Receiver>())) {
        if (component->IsActiveAndEnabled()) Log::Guard([&] { tell(dynamic_cast<Receiver&>(*component)); });
    }
}

}  // namespace torvane
