/*
 * Starts one kind of motion per method: each builds a tween on the target and hands it to `Own`,
 * which ends the one before and keeps the new one in `tweener`.
 */
#include "ui/widgets/tween_starters.h"

#include "binding/marshal.h"

namespace torvane {

void TweenExp::MoveXYZ(Transform& target, Vector3 position, float duration) {
    Own(Tween::LocalMove(target, position, duration));
}

void TweenExp::MoveLocalX(Transform& target, float x, float duration) { Own(Tween::LocalMoveX(target, x, duration)); }

void TweenExp::MoveLocalY(Transform& target, float y, float duration) { Own(Tween::LocalMoveY(target, y, duration)); }

void TweenExp::DoLocalJump(Transform& target, Vector3 pos, float power, float duration) {
    Own(Tween::LocalJump(target, pos, power, duration));
}

void TweenExp::DoLocalRotation(Transform& target, Vector3 endRotation, float duration) {
    Own(Tween::LocalRotate(target, endRotation, duration));
}

void TweenExp::DoLocalScale(Transform& target, Vector3 endScale, float duration) {
    Own(Tween::Scale(target, endScale, duration));
}

void TweenExp::DoMove(Transform& target, Vector3 endPosition, float duration) {
    Own(Tween::Move(target, endPosition, duration));
}

void TweenExp::Own(const Tween& tween) {
    Stop();
    // `shared_from_this` throws unless a `shared_ptr` already owns this object. `luaHandler` is
    // read when the tween completes, so it may be set or replaced after the start.
    tweener = tween.OnComplete([self = shared_from_this()] { self->luaHandler(); });
}

}  // namespace torvane
