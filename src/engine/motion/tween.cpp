/*
 * Keeps a list of runs and advances each one once per animation phase, handing its callback the
 * progress so far. The factories read the start value when they are called, wrap interpolation and
 * setter into one callback and give it to Start, which appends a run to the list. The list owns
 * the runs and handles hold weak pointers, so a handle whose run has been erased does nothing.
 * Finishing or killing only marks a run, and the runner erases marked runs after its loop.
 */
#include "engine/motion/tween.h"

#include <glm/common.hpp>

#include <cmath>
#include <vector>

#include "base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/transform.h"

namespace torvane {

struct Tween::Run {
    bool IsActive() const { return !ended && target; }

    void Advance(float deltaTime) {
        elapsed += deltaTime;
        // With 0.5 seconds and frames of 0.2, the elapsed 0.2, 0.4 and 0.6 give 0.4, 0.8 and 1. A
        // duration of zero or less ends at the first step, before any division.
        const bool isLast = elapsed >= seconds;
        const bool applied = Log::Guard([&] { apply(isLast ? 1 : static_cast<float>(elapsed / seconds)); });
        // Asked before `ended` is set below, so that a Kill or a destroyed target inside `apply`
        // suppresses the completion.
        const bool completes = applied && isLast && IsActive();
        ended |= isLast || !applied;
        // Moves the action out first: an OnComplete call from inside it then fills an empty field
        // instead of replacing the function that is running.
        if (completes && onComplete) Log::Guard(std::exchange(onComplete, nullptr));
    }

    Ref<Object> target;
    double seconds;
    std::function<void(float)> apply;
    std::function<void()> onComplete;
    double elapsed = 0;
    bool ended = false;
};

class Tween::Runner {
public:
    Runner() {
        Engine::Current().On(Phase::Animation, [this] { Advance(); });
    }

    std::vector<std::shared_ptr<Run>> runs;

private:
    void Advance() {
        // Only as far as the list went: a tween that a completion starts begins in the next frame.
        for (size_t i = 0, count = runs.size(); i < count; ++i) {
            // Goes by index, since a callback may start a tween, and the append may move the
            // vector's storage.
            if (runs[i]->IsActive()) runs[i]->Advance(Time::DeltaTime());
        }
        std::erase_if(runs, [](const auto& run) { return !run->IsActive(); });
    }
};

namespace {

// Half the time gives 0.75 of the way, and 1 gives exactly 1, so the last step lands on the end
// value.
float EaseOut(float progress) { return progress * (2 - progress); }

template <class V, class Set>
Tween Eased(Object& target, V from, V to, float seconds, Set set) {
    return Tween::Start(target, seconds, [=](float progress) { set(glm::mix(from, to, EaseOut(progress))); });
}

Tween MoveAlong(int axis, Transform& target, float to, float seconds) {
    return Eased(target, target.LocalPosition()[axis], to, seconds, [&target, axis](float value) {
        // Reads the position afresh in each step, so that runs on X and Y can overlap without
        // undoing each other.
        Vector3 position = target.LocalPosition();
        position[axis] = value;
        target.SetLocalPosition(position);
    });
}

}  // namespace

Tween Tween::Start(Object& target, float seconds, std::function<void(float)> apply) {
    Tween tween;
    tween.run = Slot<Runner>().runs.emplace_back(std::make_shared<Run>(target, seconds, std::move(apply)));
    return tween;
}

Tween Tween::To(Object& target, float from, float to, float seconds, std::function<void(float)> set) {
    return Eased(target, from, to, seconds, std::move(set));
}

Tween Tween::Move(Transform& target, Vector3 position, float seconds) {
    return Eased(target, target.Position(), position, seconds, [&target](Vector3 v) { target.SetPosition(v); });
}

Tween Tween::LocalMove(Transform& target, Vector3 position, float seconds) {
    return Eased(target, target.LocalPosition(), position, seconds,
                 [&target](Vector3 v) { target.SetLocalPosition(v); });
}

Tween Tween::LocalMoveX(Transform& target, float x, float seconds) { return MoveAlong(0, target, x, seconds); }
Tween Tween::LocalMoveY(Transform& target, float y, float seconds) { return MoveAlong(1, target, y, seconds); }

Tween Tween::LocalRotate(Transform& target, Vector3 eulerAngles, float seconds) {
    const Vector3 from = target.LocalEulerAngles();
    Vector3 to;
    // The remainder lies between -180 and 180. From 350 to 10 the difference of -340 becomes 20,
    // so the angle runs up to 370.
    for (int axis = 0; axis < 3; ++axis) to[axis] = from[axis] + std::remainder(eulerAngles[axis] - from[axis], 360.0f);
    return Eased(target, from, to, seconds, [&target](Vector3 v) { target.SetLocalEulerAngles(v); });
}

Tween Tween::Scale(Transform& target, Vector3 scale, float seconds) {
    return Eased(target, target.LocalScale(), scale, seconds, [&target](Vector3 v) { target.SetLocalScale(v); });
}

Tween Tween::LocalJump(Transform& target, Vector3 position, float height, float seconds) {
    return Start(target, seconds, [=, &target, from = target.LocalPosition()](float progress) {
        // The factor is 0 at both ends and 1 halfway: a height of 2 lifts by 1.5 at progress 0.25
        // and by 2 at 0.5.
        const Vector3 lift(0, 4 * progress * (1 - progress) * height, 0);
        target.SetLocalPosition(glm::mix(from, position, progress) + lift);
    });
}

bool Tween::IsActive() const {
    const auto alive = run.lock();
    return alive && alive->IsActive();
}

Tween Tween::OnComplete(std::function<void()> action) const {
    // A second call replaces the first action. Once the run is erased, the action is dropped
    // uncalled.
    if (const auto alive = run.lock()) alive->onComplete = std::move(action);
    return *this;
}

void Tween::Kill() const {
    // Removes nothing from the list, so a callback may call it while the runner is looping.
    if (const auto alive = run.lock()) alive->ended = true;
}

}  // namespace torvane
