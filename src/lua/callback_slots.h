// Holders of Lua callbacks that keep themselves registered with the Lua host's LuaCallbackLifetime. The registry knows
// them by address, so they are neither copied nor moved. Main thread only.
#pragma once

#include <memory>

#include "base/action.h"
#include "binding/lua_value.h"
#include "engine/scene/object.h"
#include "lua/callback_lifetime.h"

namespace torvane {

class SceneObject;

// One Lua function. It goes when the host closes, when its owner is destroyed and, if so made, at an account reset.
class LuaCallbackSlot {
public:
    explicit LuaCallbackSlot(bool accountRequest = false) : accountRequest(accountRequest) {}
    LuaCallbackSlot(LuaCallbackSlot&&) = delete;

    LuaFunctionHandle Value();
    // Storing a function raises InvalidOperationException when no Lua host is alive or the owner is destroyed.
    void SetValue(LuaFunctionHandle next) { Set(std::move(next), nullptr); }
    void SetOwned(LuaFunctionHandle next, Object& newOwner) { Set(std::move(next), &newOwner); }
    void Clear();

private:
    void Set(LuaFunctionHandle next, Object* newOwner);

    const bool accountRequest;
    LuaFunctionHandle value;
    Ref<Object> owner;
    LuaCallbackLifetime::Registration registration;
};

// An action with host handlers and Lua handlers. Only the latter need a Lua host, and only they are ever detached.
class LuaObjectActionSlot {
public:
    using ObjectAction = Action<SceneObject&>;

    LuaObjectActionSlot() = default;
    LuaObjectActionSlot(LuaObjectActionSlot&&) = delete;

    ObjectAction Value();
    // Storing a Lua handler raises InvalidOperationException, and changes nothing, when no Lua host is alive or the
    // owner is destroyed.
    void SetValue(ObjectAction next) { Set(std::move(next), nullptr); }
    void SetOwned(ObjectAction next, Object& newOwner) { Set(std::move(next), &newOwner); }

private:
    void Set(ObjectAction next, Object* newOwner);
    void DetachLuaHandlers();

    ObjectAction value;
    Ref<Object> owner;
    LuaCallbackLifetime::Registration registration;
};

// A Lua function that is called at most once.
class LuaOwnedCallback {
public:
    LuaOwnedCallback(LuaFunctionHandle function, std::shared_ptr<LuaCallbackLifetime> owner);
    LuaOwnedCallback(LuaOwnedCallback&&) = delete;

    bool Matches(const LuaFunctionHandle& other) const { return function && function == other; }
    // False when the function is gone or the registry is closing.
    bool InvokeOnce();
    void Dispose();

private:
    LuaFunctionHandle function;
    std::shared_ptr<LuaCallbackLifetime> owner;
    LuaCallbackLifetime::Registration registration;
};

}  // namespace torvane
