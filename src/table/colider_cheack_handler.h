#pragma once

#include "binding/lua_value.h"
#include "engine/motion/physics_2d.h"

namespace torvane {

// Logs its object's 2D collisions, and tells a script of each new one.
class ColiderCheackHandler final : public Component, public Collision2DReceiver {
public:
    LuaFunctionHandle ColliderCallBack;  // kept for the scripts
    // Called with the other object when a collision begins or a trigger is entered.
    LuaFunctionHandle luaFunction;

    void OnCollisionEnter2D(Collider2D& other) override;
    void OnCollisionStay2D(Collider2D& other) override;
    void OnCollisionExit2D(Collider2D& other) override;
    void OnTriggerEnter2D(Collider2D& other) override;

private:
    void TellScript(Collider2D& other) const;
};

}  // namespace torvane
