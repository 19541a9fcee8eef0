/*
 * Advances the enabled animated components in the engine's `Animation` phase. Components add
 * themselves to a shared list when enabled and leave it when disabled.
 */
#include "engine/motion/animated_component.h"

#include <vector>

#include "base/log.h"
#include "engine/scene/engine.h"

namespace torvane {

class AnimatedComponents {
public:
    AnimatedComponents() {
        Engine::Current().On(Phase::Animation, [this] { AdvanceAll(); });
    }

    std::vector<AnimatedComponent*> running;

private:
    void AdvanceAll() {
        // A copy, because an event may enable and disable components.
        due = running;
        for (AnimatedComponent* component : due) {
            // A component disabled earlier in this pass is still in the copy, so it is checked
            // again here. One enabled during the pass first advances in the next.
            if (component->IsActiveAndEnabled()) Log::Guard([&] { component->Advance(Time::DeltaTime()); });
        }
    }

    std::vector<AnimatedComponent*> due;
};

void AnimatedComponent::OnEnable() { Slot<AnimatedComponents>().running.push_back(this); }

void AnimatedComponent::OnDisable() { std::erase(Slot<AnimatedComponents>().running, this); }

}  // namespace torvane
