#pragma once

#include <memory>

#include "binding/lua_value.h"
#include "engine/motion/tween.h"
#include "engine/scene/transform.h"

namespace torvane {

// One tween of a transform at a time, and the script that hears of its end. Starting another ends the one before. The
// tween keeps this alive, so a script need not. Nothing is called for a tween that is stopped or whose target is
// destroyed. Made with `std::make_shared`; the scripts' `LuaTweenManager` makes one for each tween that it starts.
class TweenExp final : public std::enable_shared_from_this<TweenExp> {
public:
    LuaFunctionHandle luaHandler;

    // All but `DoMove` work in the parent's space. Durations are seconds, and angles degrees.
    void MoveXYZ(Transform& target, Vector3 position, float duration);
    void MoveLocalX(Transform& target, float x, float duration);
    void MoveLocalY(Transform& target, float y, float duration);
    // `power` is the jump's height.
    void DoLocalJump(Transform& target, Vector3 pos, float power, float duration);
    void DoLocalRotation(Transform& target, Vector3 endRotation, float duration);
    void DoLocalScale(Transform& target, Vector3 endScale, float duration);
    void DoMove(Transform& target, Vector3 endPosition, float duration);

    // Leaves the target where it is.
    void Stop() { tweener.Kill(); }

private:
    void Own(const Tween& tween);

    Tween tweener;
};

}  // namespace torvane
