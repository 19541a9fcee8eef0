/*
 * Drives table objects from their own component callbacks: an animator switch, clip events passed
 * on as actions, a delayed appearance and two kinds of turning. The components share no state and
 * work alone; SetHierarchyActive serves only Delay.
 */
#include "table/animation.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <vector>

#include "engine/motion/tween.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

constexpr float TableAnimationSpeed = 2;

// Children before their parent.
void SetHierarchyActive(Transform& root, bool active) {
    // A copy, because a child that wakes may run a script.
    for (Transform* child : std::vector(root.Children().begin(), root.Children().end()))
        SetHierarchyActive(*child, active);
    // Scripts run by the children may have destroyed the root by now.
    if (!root.IsDestroyed()) root.GetSceneObject().SetActive(active);
}

}  // namespace

void MJAnimatorController::Awake() {
    animator = GetSceneObject().GetComponentInChildren<Animator>();
    // The name that ChangeAnimation clears first; it must differ from "animation1", or the call
    // would return early.
    currentAnimationName = "animation";
    ChangeAnimation("animation1");
}

void MJAnimatorController::ChangeAnimation(const std::string& name) {
    if (!animator || name == currentAnimationName) return;
    animator->speed = TableAnimationSpeed;
    animator->SetBool(currentAnimationName, false);
    animator->SetBool(name, true);
    currentAnimationName = name;
}

void MJAnimatorController::SetSpeed(float speed) {
    if (animator) animator->speed = speed;
}

void AnimationClipEventHandler::OnAnimationEvent(std::string_view name) {
    if (name == "hitevent") hitHandler();
    if (name == "endevent") endHandler();
    if (name == "translateevent") translateHandler();
}

// The end switches on everything below, including objects that were off before the start.
void Delay::Start() {
    // A tween, because a routine would stop with the object.
    Tween::Start(*this, delayTime, [](float) {}).OnComplete([this] { SetHierarchyActive(GetTransform(), true); });
    SetHierarchyActive(GetTransform(), false);
}

void Rotate::Start() { angle = GetTransform().EulerAngles(); }

void Rotate::Update() {
    // Kept in the field rather than read back from the transform, and wrapped below 360: 359 plus
    // 100 * 0.02 gives 1.
    angle.y = std::fmod(angle.y + 100 * Time::DeltaTime(), 360.0f);
    GetTransform().SetEulerAngles(angle);
}

void xuanzhuan::Describe(Fields& fields) {
    fields("rotationSpeedX", rotationSpeedX);
    fields("rotationSpeedY", rotationSpeedY);
    fields("rotationSpeedZ", rotationSpeedZ);
}

void xuanzhuan::Update() {
    const Quaternion turn = FromEuler(Vector3(rotationSpeedX, rotationSpeedY, rotationSpeedZ) * Time::DeltaTime());
    // Multiplying on the right turns about the object's own axes; normalizing stops rounding
    // errors from building up over the frames.
    GetTransform().SetLocalRotation(glm::normalize(GetTransform().LocalRotation() * turn));
}

}  // namespace torvane
