/*
 * Runs host code inside protected Lua calls and turns what goes wrong into C++ exceptions. Protect
 * holds an Entry for the stack and the call depth, runs the body through RunProtected under the
 * AddTraceback handler, and then rethrows a stored host exception; a Lua error leaves earlier,
 * through ThrowError. A closed machine is freed once the depth is back at zero. Anchor keeps a Lua
 * value in the registry and may be dropped on another thread.
 */
#include "binding/machine.h"

#include <string_view>

#include "base/text.h"

namespace torvane::detail {
namespace {

// Gives an error its traceback, once, however many host calls it passes on its way out.
int AddTraceback(lua_State* state) {
    const char* message = luaL_tolstring(state, 1, nullptr);
    // The message is already pushed, so the top of the stack is the result on both paths; level 1
    // leaves this handler out of the trace.
    if (!Contains(message, "\nstack traceback:")) luaL_traceback(state, state, message, 1);
    return 1;
}

struct ProtectedBody {
    const std::function<void(lua_State*)>& run;
    std::exception_ptr failure;
};

// A host exception is carried round Lua, which would swallow its type and its text.
int RunProtected(lua_State* state) {
    auto& body = *static_cast<ProtectedBody*>(lua_touserdata(state, 1));
    // The body must find an empty stack, so that its own values start at index 1.
    lua_pop(state, 1);
    try {
        body.run(state);
    } catch (const std::exception&) {
        body.failure = std::current_exception();
    }
    return 0;
}

}  // namespace

bool Class::DerivesFrom(const std::type_info& type) const {
    for (const Class* step = this; step; step = step->base) {
        if (step->info->type == &type) return true;
    }
    return false;
}

void Machine::PushHandler(int stackSlots) {
    if (!lua_checkstack(main, stackSlots + 1)) throw LuaException("stack overflow");
    lua_pushcfunction(main, AddTraceback);
}

void Machine::Protect(const std::function<void(lua_State*)>& body) {
    const Entry entry(*this, 2);
    ProtectedBody protectedBody{body};
    lua_pushcfunction(main, RunProtected);
    lua_pushlightuserdata(main, &protectedBody);
    Call(entry.Handler(), 1);
    if (protectedBody.failure) std::rethrow_exception(protectedBody.failure);
}

void Machine::ThrowError() {
    size_t length = 0;
    const char* message = lua_type(main, -1) == LUA_TSTRING ? lua_tolstring(main, -1, &length) : nullptr;
    throw LuaException(message ? DecodeUtf8(AsBytes({message, length})) : "Lua error without a message");
}

void Machine::FreeIfClosed() {
    if (!closed || depth > 0 || !main) return;
    // `self` may be the last owner, so `last` keeps the machine alive to the end of this function.
    // Since main is null before lua_close runs, a nested call returns at the check above.
    const auto last = std::move(self);
    lua_close(std::exchange(main, nullptr));
    loaders.clear();
}

const Class* Machine::FindClass(const std::type_info& type) const {
    const auto found = classesByType.find(&type);
    return found == classesByType.end() ? nullptr : found->second;
}

const Class& Machine::ClassOf(const std::type_info& type) const {
    const Class* found = FindClass(type);
    if (!found) throw InvalidOperationException(std::string("The C++ type ") + type.name() + " is not bound");
    return *found;
}

void Entry::Refuse(const Machine& machine) {
    machine.thread.Require("Lua values belong to the thread of their virtual machine");
    throw ObjectDisposedException("LuaEnvironment");
}

Anchor::Anchor(lua_State* state, int index)
    : machine(Machine::Of(state).shared_from_this()),
      identity(lua_topointer(state, index)),
      isFunction(lua_isfunction(state, index)) {
    if (machine->closed) return;
    Reserve(state, 2);
    lua_pushvalue(state, index);
    reference = luaL_ref(state, LUA_REGISTRYINDEX);
}

Anchor::~Anchor() {
    if (machine->closed) return;
    if (machine->thread.IsCurrent() && lua_checkstack(machine->main, 2)) {
        luaL_unref(machine->main, LUA_REGISTRYINDEX, reference);
    } else {
        // Another thread must not touch the state, so the reference waits in `released`. The owner
        // thread comes here too when the stack cannot grow.
        const std::lock_guard lock(machine->releasedMutex);
        machine->released.push_back(reference);
    }
}

}  // namespace torvane::detail
