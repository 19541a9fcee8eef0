// Tweens: changes that are spread over game time. They advance in the frame's animation phase, from the first such
// phase after they were started. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/scene/geometry.h"
#include "engine/scene/object.h"

namespace torvane {

class Transform;

// Refers to a tween without owning it: the tween runs on when the handle is dropped.
class Tween {
public:
    // Calls `apply` in each frame with the part of the time that has passed, last of all with exactly 1. The tween
    // ends without completing when `target` is destroyed, so `apply` may use it freely, or when `apply` raises.
    static Tween Start(Object& target, float seconds, std::function<void(float progress)> apply);

    // From where the transform is now, fast at first and slowing down.
    static Tween Move(Transform& target, Vector3 position, float seconds);
    static Tween LocalMove(Transform& target, Vector3 position, float seconds);
    // Leaves the other axes to whoever else moves them.
    static Tween LocalMoveX(Transform& target, float x, float seconds);
    static Tween LocalMoveY(Transform& target, float y, float seconds);
    // Each angle turns the shorter way round.
    static Tween LocalRotate(Transform& target, Vector3 eulerAngles, float seconds);
    static Tween Scale(Transform& target, Vector3 scale, float seconds);
    // One arc, which at half time is `height` above the straight way.
    static Tween LocalJump(Transform& target, Vector3 position, float height, float seconds);
    // Any number, through `set`, with the same easing.
    static Tween To(Object& target, float from, float to, float seconds, std::function<void(float)> set);

    Tween() = default;

    bool IsActive() const;
    // Called once, after the last step, when the tween is no longer active.
    Tween OnComplete(std::function<void()> action) const;
    // Ends the tween where it is, without completing it.
    void Kill() const;

private:
    struct Run;
    class Runner;

    std::weak_ptr<Run> run;
};

}  // namespace torvane
