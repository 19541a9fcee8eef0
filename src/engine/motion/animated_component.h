#pragma once

#include "engine/scene/component.h"

namespace torvane {

// A component that moves on in the animation phase: after all updates and routines, before the late updates.
class AnimatedComponent : public Component {
protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimatedComponents;

    // By that much game time. What it raises is logged.
    virtual void Advance(float seconds) = 0;
};

}  // namespace torvane
