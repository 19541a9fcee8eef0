/*
 * Each holder registers an action that captures its address and lets go of its Lua function, and
 * its registration member withdraws that action when the holder dies. Reading a slot also checks
 * the owner, so the function of a destroyed owner is not handed out before the next prune. The
 * slots find the registry through the current LuaManager, while the single-use callback is given
 * one and shares its ownership.
 */
#include "lua/callback_slots.h"

#include "lua/lua_manager.h"

namespace torvane {
namespace {

bool HasDied(Ref<Object> owner) { return owner.WasSet() && !owner; }

LuaCallbackLifetime::Expired ExpiryOf(Ref<Object> owner) {
    // Without an owner there is no expiry test, and PruneExpired passes the entry by.
    if (!owner.WasSet()) return nullptr;
    return [owner] { return !owner; };
}

}  // namespace

LuaFunctionHandle LuaCallbackSlot::Value() {
    if (HasDied(owner)) Clear();
    return value;
}

void LuaCallbackSlot::Set(LuaFunctionHandle next, Object* newOwner) {
    if (next && newOwner && newOwner->IsDestroyed()) throw ObjectDisposedException("Ploxa callback owner");
    if (next == value && owner == newOwner) return;
    // The old function goes before the host is looked up, so a raise below leaves the slot empty.
    Clear();
    if (!next) return;

    const LuaManager* host = LuaManager::Instance();
    if (!host) throw InvalidOperationException("Lua callback requires an active VM owner");
    LuaCallbackLifetime& registry = host->CallbackLifetime();
    const auto detach = [this] { Clear(); };
    registration = accountRequest ? registry.RegisterAccount(detach, ExpiryOf(newOwner))
                                  : registry.Register(detach, ExpiryOf(newOwner));
    owner = newOwner;
    value = std::move(next);
}

void LuaCallbackSlot::Clear() {
    registration.Dispose();
    owner = nullptr;
    value = nullptr;
}

LuaObjectActionSlot::ObjectAction LuaObjectActionSlot::Value() {
    if (HasDied(owner)) DetachLuaHandlers();
    return value;
}

void LuaObjectActionSlot::Set(ObjectAction next, Object* newOwner) {
    if (next == value && owner == newOwner) return;

    // Built apart from the members, so that a raise leaves the old action and its registration as
    // they were.
    LuaCallbackLifetime::Registration made;
    if (next.HasScriptHandlers()) {
        if (newOwner && newOwner->IsDestroyed()) throw ObjectDisposedException("Ploxa delegate owner");
        const LuaManager* host = LuaManager::Instance();
        if (!host) throw InvalidOperationException("Lua delegate requires an active VM owner");
        made = host->CallbackLifetime().Register([this] { DetachLuaHandlers(); }, ExpiryOf(newOwner));
    }
    owner = made ? newOwner : nullptr;
    // Gives up the old registration without running its action, which would strip the Lua
    // handlers.
    registration = std::move(made);
    value = std::move(next);
}

void LuaObjectActionSlot::DetachLuaHandlers() {
    registration.Dispose();
    owner = nullptr;
    value = value.WithoutScriptHandlers();
}

LuaOwnedCallback::LuaOwnedCallback(LuaFunctionHandle callback, std::shared_ptr<LuaCallbackLifetime> registry)
    : function(std::move(callback)), owner(std::move(registry)) {
    if (!function) throw ArgumentNullException("function");
    if (!owner) throw ArgumentNullException("owner");
    registration = owner->Register([this] { Dispose(); });
}

bool LuaOwnedCallback::InvokeOnce() {
    if (!function || owner->IsClosing()) return false;
    // Disposed first, so that the function can neither call itself again through this holder nor destroy it too early.
    const LuaFunctionHandle once = function;
    Dispose();
    // The function may destroy this holder, so no member is touched from here on. If it raises,
    // the callback is spent all the same.
    once();
    return true;
}

void LuaOwnedCallback::Dispose() {
    registration.Dispose();
    function = nullptr;
}

}  // namespace torvane
