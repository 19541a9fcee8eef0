#pragma once

#include "binding/lua_value.h"
#include "engine/scene/geometry.h"
#include "engine/scene/scene_object.h"

namespace torvane {

// Calls a script after each second for which the pointer is held down and still, anywhere on the screen.
class CilckEventHelper final : public Component {
public:
    // The one that started last, or null.
    static CilckEventHelper* GetInstance();

    // Whether it counts at all.
    bool sw = false;
    // For the scripts' own use.
    bool news = false;

    void StartCilck(LuaFunctionHandle handler) { luaHandler = std::move(handler); }
    void Describe(Fields& fields) override;

private:
    void Start() override;
    void Update() override;

    float time = 0;
    Vector2 lastPointer;
    LuaFunctionHandle luaHandler;
};

}  // namespace torvane
