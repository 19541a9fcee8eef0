// What moves things on the table by itself.
#pragma once

#include <string>
#include <string_view>

#include "base/action.h"
#include "engine/motion/animator.h"

namespace torvane {

// The names of the table animators' parameters. Scripts may change them; reached as `Slot<AnimationType>()`.
struct AnimationType {
    std::string Animation = "animation";
    std::string Animation1 = "animation1";
    std::string Animation2 = "animation2";
};

// Keeps one parameter of the first animator on or below its object true, "animation1" to begin with. Without an
// animator it does nothing.
class MJAnimatorController final : public Component {
public:
    // Also sets the speed back to 2, unless that animation is the current one.
    void ChangeAnimation(const std::string& name);
    void SetSpeed(float speed);
    const std::string& GetCurrentAnimationName() const { return currentAnimationName; }

private:
    void Awake() override;

    Ref<Animator> animator;
    std::string currentAnimationName;
};

// Raises an action for each of the clip events "hitevent", "endevent" and "translateevent".
class AnimationClipEventHandler final : public Component, public AnimationEventReceiver {
public:
    Action<> hitHandler, endHandler, translateHandler;

    void OnAnimationEvent(std::string_view name) override;
};

// Hides its object and all below it when it starts, and shows them all after `delayTime` seconds.
class Delay final : public Component {
public:
    float delayTime = 1;

    void Describe(Fields& fields) override { fields("delayTime", delayTime); }

private:
    void Start() override;
};

// Turns its object about the world's y axis, 100 degrees a second.
class Rotate final : public Component {
    void Start() override;
    void Update() override;

    Vector3 angle;
};

// Turns its object about its own axes, in degrees a second.
class xuanzhuan final : public Component {
public:
    float rotationSpeedX = 90;
    float rotationSpeedY = 0;
    float rotationSpeedZ = 0;

    void Describe(Fields& fields) override;

private:
    void Update() override;
};

}  // namespace torvane
